#include "gui/App.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include <wx/log.h>

#include "core/files/Console.h"
#include "core/files/HeapRoom.h"
#include "gui/CommandLine.h"
#include "gui/Desktop.h"
#include "gui/MainFrame.h"
#include "gui/TextConversion.h"

wxIMPLEMENT_APP_NO_MAIN(App);

namespace {
// The file named on the command line, as an absolute path; empty when none.
wxString g_startFile;
} // namespace

int main(int argc, char** argv)
{
    // Before the window system starts: --help and --version need no display.
    const CommandLine line = ParseCommandLine(ProgramArguments(argc, argv));
    if (line.action != CommandLineAction::Run)
        return AnswerCommandLine(line, std::cout, std::cerr);
    // Room on the heap for loaded files' trees, which the toolkit's start-up
    // uses too; a process-wide choice, so made here and not by the core.
    UseHeapRoomForLoading();
    if (!line.file.empty()) {
        // Taken as bytes, not through the locale, so any folder name survives.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::u8path(line.file), error);
        g_startFile = FromUtf8Lossy(error ? line.file : absolute.u8string());
    }
    return wxEntry(argc, argv);
}

bool App::OnInit()
{
    // A release program: no assertion reports, no debug or trace messages.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);

    // The base class is not called: main() has read the command line.
    auto* frame = new MainFrame(kWindowTitle, g_startFile);
    frame->SetClientSize(1000, 800);
    frame->Centre(wxBOTH);
    frame->Show();
    frame->FitControlsToFont();
    ShowProgramIcon(frame);
    return true;
}
