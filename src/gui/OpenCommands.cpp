#include "gui/OpenCommands.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "core/document/CostumeDocument.h"
#include "core/files/HeapRoom.h"
#include "core/locate/NewestSave.h"
#include "core/locate/SaveSearch.h"
#include "core/savefile/SaveFile.h"
#include "gui/ExceptionMessage.h"
#include "gui/FileFolders.h"
#include "gui/OpenCostumeFile.h"
#include "gui/SaveCommands.h"
#include "gui/SlotListView.h"
#include "gui/SlotShow.h"
#include "gui/TextConversion.h"
#include "gui/ThumbnailView.h"

void OpenCommands::LoadDefault()
{
    wxString profile;
    if (!ReadPathVariable("USERPROFILE", profile)) {
        OpenFound();
        return;
    }
    OpenMain(profile + FromUtf8(DefaultSaveFileSuffix(static_cast<char>(wxFileName::GetPathSeparator()))));
}

void OpenCommands::OpenFound()
{
    const HomeEnvironment environment = ReadHomeEnvironment();
    SaveChoice choice;
    {
        wxBusyCursor busy;
        choice = LoadNewestSave(FindSaveFiles(environment));
    }
    // Nothing found is the usual case on a machine without the game, and a
    // broken save is the game's or the disk's doing: the status line says
    // so, without a box before the window.
    if (choice.loaded) {
        m_show.ClearMain();
        m_parts.document->Adopt(choice.opened, std::move(*choice.loaded));
        wxLogStatus(m_parts.frame, "Costume Save Data Loaded");
    }
    GiveBackFreedMemory();
    wxLogStatus(m_parts.frame, "%s", FromUtf8Lossy(DescribeSaveChoice(choice, environment)));
}

bool OpenCommands::OpenMain(const wxString& path)
{
    m_show.ClearMain();
    DocumentOutcome outcome;
    {
        wxBusyCursor busy;
        wxLogStatus(m_parts.frame, "Reading File: %s", path);
        outcome = m_parts.document->Open(ToFilePath(path));
    }
    // The document before, or what a failed load built, is gone: an idle
    // window should not hold the largest file it ever opened.
    GiveBackFreedMemory();
    ReportLoad(m_parts.frame, outcome);
    return outcome.Done();
}

void OpenCommands::AskAndOpenMain()
{
    const wxString path = OpenCostumeFileDialog(m_parts.frame, m_folders.ForSaves());
    if (path.empty())
        return;
    OpenChosenMain(path);
}

void OpenCommands::OpenChosenMain(const wxString& path)
{
    if (!m_save.AskToSaveChanges())
        return;
    OpenMain(path);
}

void OpenCommands::AskAndOpenImport()
{
    const wxString path = OpenCostumeFileDialog(m_parts.frame, m_folders.ForSaves());
    if (path.empty())
        return;
    OpenImport(path);
}

void OpenCommands::OpenImport(const wxString& path)
{
    try {
        m_parts.transfer->Disable();
        m_parts.importThumbnail->Clear();
        m_parts.importSlots->ForgetShown();
        DocumentOutcome outcome;
        {
            wxBusyCursor busy;
            wxLogStatus(m_parts.frame, "Reading File: %s", path);
            outcome = m_parts.document->OpenImport(ToFilePath(path));
        }
        GiveBackFreedMemory();
        ReportLoad(m_parts.frame, outcome);
        // Shown as written: an "&" in a file name is no mnemonic.
        m_parts.importFileLabel->SetLabelText(wxFileName(path).GetFullName());
        m_parts.frame->Layout();
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}
