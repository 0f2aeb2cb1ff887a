// MainFrame: loading save files into a document and its list.

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/TextConversion.h"
#include "gui/OpenCostumeFile.h"
#include "core/savefile/LoadCostumeSave.h"
#include "core/savefile/SaveFile.h"
#include "gui/SlotListKeys.h"

bool MainFrame::LoadCostumeFile(CostumeSaveData* data, wxListBox* list, wxString path, FileStamp* stamp)
{
    wxBusyCursor busy;
    wxLogStatus(this, "Reading File: %s", path);
    nlohmann::json outer = ReadCostumeSaveFile(path, stamp);
    wxLogStatus(this, "Parsed Data");
    if (outer.empty()) {
        wxLogStatus(this, "Failed To Parse Data");
        return false;
    }

    // Save writes the main document alone; loading the import document must
    // neither block the user's edits from being saved nor offer to save an
    // empty document.
    const bool mainDocument = data == &m_costumeData;
    if (mainDocument)
        m_fileMenu->Enable(wxID_SAVE, false);
    wxLogStatus(this, "Loading Costume Save Data");

    // Decode everything before touching the document, so a fault in the inner
    // layer leaves the previous document whole.
    CostumeSaveData loaded;
    std::vector<std::string> names;
    try {
        loaded = DecodeCostumeSaveData(std::move(outer));
        names = SlotNames(loaded.dictionary);
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        wxLogStatus(this, "Failed To Load Costume Save Data");
        return false;
    }

    *data = std::move(loaded);
    AppendSlotKeys(list, names);
    if (mainDocument) {
        m_backupMade = false;
        m_fileMenu->Enable(wxID_SAVE, true);
    }
    wxLogStatus(this, "Costume Save Data Loaded");
    return true;
}

bool MainFrame::OpenMainFile(const wxString& path)
{
    ClearCostumeView();
    m_costumeFilePath = path;
    // Stamped from the very bytes that are parsed, its size and time taken
    // before reading: a change made while it is read then shows as a change
    // on disk at the next save, never the other way round.
    FileStamp stamp;
    // A refused file must not stay the target of Save: the user may have picked
    // any file by mistake, and saving would replace it with an empty document.
    const bool loaded = LoadCostumeFile(&m_costumeData, m_costumeSlotList, path, &stamp);
    FinishOpeningMainFile(path, loaded, stamp);
    return loaded;
}

void MainFrame::OpenLoadedMainFile(const wxString& path, LoadedCostumeSave&& save)
{
    ClearCostumeView();
    m_costumeFilePath = path;
    m_costumeData = std::move(save.data);
    AppendSlotKeys(m_costumeSlotList, save.slotNames);
    m_backupMade = false;
    m_fileMenu->Enable(wxID_SAVE, true);
    wxLogStatus(this, "Costume Save Data Loaded");
    FinishOpeningMainFile(path, true, save.stamp);
}

void MainFrame::FinishOpeningMainFile(const wxString& path, bool loaded, const FileStamp& stamp)
{
    if (!loaded)
        m_fileMenu->Enable(wxID_SAVE, false);
    m_documentState.MatchesFile(stamp);
    // A new document starts without a history.
    m_history.Clear();
    UpdateCommands();
    UpdateFileField();
    RefreshGallery();
    if (loaded)
        RememberRecentFile(path);
}

void MainFrame::LoadDefaultCostumeFile()
{
    wxString profile;
    if (!ReadPathVariable("USERPROFILE", profile)) {
        OpenFoundSaveFile();
        return;
    }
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
    if (!AskToSaveChanges())
        return;
    OpenMainFile(path);
    m_slotNameCounter = 0;
}
