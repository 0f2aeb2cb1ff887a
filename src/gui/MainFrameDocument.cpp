// MainFrame: opening save files through the document.

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "gui/MainFrame.h"
#include "gui/OpenCostumeFile.h"
#include "gui/TextConversion.h"
#include "core/savefile/SaveFile.h"

bool MainFrame::OpenMainFile(const wxString& path)
{
    // The costume view is cleared before the read, whatever the read's outcome.
    ClearCostumeView();
    DocumentOutcome outcome;
    {
        wxBusyCursor busy;
        wxLogStatus(this, "Reading File: %s", path);
        outcome = m_document.Open(ToFilePath(path));
    }
    // The outcome is reported in every case; the return value tells callers whether the open
    // succeeded.
    ReportLoad(this, outcome);
    return outcome.Done();
}

void MainFrame::LoadDefaultCostumeFile()
{
    wxString profile;
    // Without a readable USERPROFILE, the file is looked for another way instead.
    if (!ReadPathVariable("USERPROFILE", profile)) {
        OpenFoundSaveFile();
        return;
    }
    // The profile folder is joined with the default suffix, built with this platform's path
    // separator.
    OpenMainFile(profile + FromUtf8(DefaultSaveFileSuffix(static_cast<char>(wxFileName::GetPathSeparator()))));
}

void MainFrame::OnOpenFile(wxCommandEvent&)
{
    const wxString path = OpenCostumeFileDialog(this, StartFolderForSaves());
    if (path.empty())
        return;
    OpenChosenMainFile(path);
}

void MainFrame::OpenChosenMainFile(const wxString& path)
{
    // The chosen file is opened only after the unsaved changes are saved or discarded; Cancel
    // keeps the current document.
    if (!AskToSaveChanges())
        return;
    OpenMainFile(path);
}
