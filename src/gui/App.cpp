#include "gui/App.h"

#include <wx/artprov.h>
#include <wx/log.h>

#include "gui/MainFrame.h"

wxIMPLEMENT_APP(App);

bool App::OnInit()
{
    // A release program: no assertion reports, no debug or trace messages.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);

    // The base class is not called: the program takes no command line.
    auto* frame = new MainFrame(kWindowTitle);
    // The icon of the installed program, from the icon theme (none when it
    // runs from the build folder).
    frame->SetIcons(wxArtProvider::GetIconBundle("io.github.costume_editor.CostumeEditor", wxART_FRAME_ICON));
    frame->SetClientSize(1000, 800);
    frame->Centre(wxBOTH);
    frame->Show();
    frame->FitControlsToFont();
    return true;
}
