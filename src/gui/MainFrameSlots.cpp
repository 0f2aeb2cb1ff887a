// MainFrame: the slot commands Add, Delete, Move Up and Move Down.

#include <algorithm>

#include <wx/button.h>
#include <wx/utils.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>

#include "gui/GalleryPanel.h"
#include "gui/ListSelection.h"
#include "gui/MainFrame.h"
#include "gui/Question.h"
#include "gui/TextConversion.h"

bool MainFrame::ShowFailure(const DocumentOutcome& outcome)
{
    switch (outcome.result) {
    case DocumentOutcome::Result::SlotLimit:
        wxMessageBox("Max Slot Reached", "Message", wxOK | wxCENTRE);
        return true;
    case DocumentOutcome::Result::Failed:
        wxMessageBox(FromUtf8Lossy(outcome.why), "Exception Caught", wxOK | wxICON_ERROR);
        return true;
    default:
        return false;
    }
}

void MainFrame::OnAddSlot(wxCommandEvent&)
{
    const DocumentOutcome outcome = m_document.Add(SelectedSlotRow());
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    m_overwriteButton->Enable();
    SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
    LoadMainCostume();
}

void MainFrame::OnDeleteSlot(wxCommandEvent&)
{
    const std::vector<std::size_t> rows = SelectedSlotRows();
    if (rows.size() > 1) {
        DeleteSlots(rows);
        return;
    }
    const DocumentOutcome outcome = m_document.Delete(SelectedSlotRow());
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    if (outcome.row == kNoRow) {
        ShowNoSlot(m_costumeSlotList);
        return;
    }
    SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
    LoadMainCostume();
}

void MainFrame::ShowNoSlot(wxListBox* list)
{
    // Nothing is shown any more. The slot commands stay usable, so that Add
    // can start the list again.
    ClearThumbnail();
    m_parameterTree->DeleteAllItems();
    ClearValueEditor();
    m_overwriteButton->Disable();
    m_exportButton->Disable();
    if (list == m_costumeSlotList) {
        // The shown record is gone: nothing may look it up again.
        m_shownSlotKey.clear();
        m_shownSlotName.clear();
        m_treeShowsShownSlot = false;
        m_valueItem.Unset();
    }
}

void MainFrame::OnMoveSlotUp(wxCommandEvent&)
{
    MoveSlot(-1);
}

void MainFrame::OnMoveSlotDown(wxCommandEvent&)
{
    MoveSlot(+1);
}

void MainFrame::MoveSlot(int step)
{
    const std::vector<std::size_t> rows = SelectedSlotRows();
    if (rows.size() > 1) {
        MoveSlots(rows, step);
        return;
    }
    const DocumentOutcome outcome = m_document.Move(SelectedSlotRow(), step);
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
}

void MainFrame::DeleteSlots(const std::vector<std::size_t>& rows)
{
    const wxString question = wxString::Format("Remove the %zu selected costume slots?", rows.size());
    if (!ConfirmedByYes(question, "Remove Costume Slots", wxYES_NO | wxICON_QUESTION, this))
        return;
    DocumentOutcome outcome;
    {
        wxBusyCursor busy;
        outcome = m_document.DeleteRows(rows);
    }
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    if (outcome.row == kNoRow) {
        ShowNoSlot(m_costumeSlotList);
        return;
    }
    SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
    LoadMainCostume();
}

void MainFrame::MoveSlots(const std::vector<std::size_t>& rows, int step)
{
    // The shown slot moves with the block and stays shown, as one moved slot does.
    const std::size_t current = SelectedSlotRow();
    const DocumentOutcome outcome = m_document.MoveRows(rows, step);
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    SelectSlotRows(outcome.rows, current + static_cast<std::size_t>(step));
}

void MainFrame::SelectSlotRows(const std::vector<std::size_t>& rows, std::size_t current)
{
    if (rows.empty())
        return;
    if (std::find(rows.begin(), rows.end(), current) == rows.end())
        current = rows.front();
    SelectListRows(m_costumeSlotList, rows, static_cast<int>(current));
    if (m_galleryPage)
        m_galleryPage->SelectionChanged();
}

void MainFrame::FollowSlotSelectionCount()
{
    if (OneSlotSelected())
        return;
    // Export writes a picture of each selected slot, shown or not.
    m_exportButton->Enable(m_costumeSlotList->GetSelection() != wxNOT_FOUND);
    m_overwriteButton->Disable();
    m_valueItem.Unset();
    ClearValueEditor();
}
