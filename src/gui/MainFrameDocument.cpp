// MainFrame: opening save files through the document, and the lists that
// follow its order.

#include <algorithm>

#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "gui/MainFrame.h"
#include "gui/OpenCostumeFile.h"
#include "gui/SlotListKeys.h"
#include "gui/TextConversion.h"
#include "core/savefile/SaveFile.h"

void MainFrame::FollowDocument(const DocumentChange& change)
{
    using Kind = DocumentChange::Kind;
    switch (change.kind) {
    case Kind::Opened:
        m_costumeSlotList->Clear();
        AppendSlotKeys(m_costumeSlotList, m_document.Order());
        break;
    case Kind::SlotInserted:
        InsertSlotKey(m_costumeSlotList, static_cast<int>(change.row), m_document.KeyAt(change.row));
        if (m_insertedRows) {
            for (std::size_t& row : *m_insertedRows)
                row += row >= change.row ? 1 : 0;
            m_insertedRows->push_back(change.row);
        }
        break;
    case Kind::SlotErased:
        m_costumeSlotList->Delete(static_cast<unsigned>(change.row));
        if (m_insertedRows) {
            auto& rows = *m_insertedRows;
            rows.erase(std::remove(rows.begin(), rows.end(), change.row), rows.end());
            for (std::size_t& row : rows)
                row -= row > change.row ? 1 : 0;
        }
        break;
    case Kind::SlotsSwapped:
        SwapSlotEntries(m_costumeSlotList, static_cast<int>(change.row), static_cast<int>(change.otherRow));
        break;
    case Kind::ImportOpened:
        m_importSlotList->Clear();
        AppendSlotKeys(m_importSlotList, m_document.ImportOrder());
        break;
    case Kind::ImportSlotInserted:
        InsertSlotKey(m_importSlotList, static_cast<int>(change.row), m_document.ImportKeyAt(change.row));
        break;
    case Kind::ImportSlotErased:
        m_importSlotList->Delete(static_cast<unsigned>(change.row));
        break;
    case Kind::Changed:
        AfterMainDocumentChanged();
        break;
    }
}

bool MainFrame::OpenMainFile(const wxString& path)
{
    ClearCostumeView();
    DocumentOutcome outcome;
    {
        wxBusyCursor busy;
        wxLogStatus(this, "Reading File: %s", path);
        outcome = m_document.Open(ToFilePath(path));
    }
    ReportLoad(this, outcome);
    return outcome.Done();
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
}
