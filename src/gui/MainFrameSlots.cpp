// MainFrame: the slot commands Add, Delete, Move Up and Move Down.

#include <wx/button.h>
#include <wx/utils.h>

#include "gui/GalleryPanel.h"
#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
#include "gui/ParameterView.h"
#include "gui/Question.h"
#include "gui/SlotListView.h"
#include "gui/ThumbnailView.h"

void MainFrame::OnAddSlot(wxCommandEvent&)
{
    const DocumentOutcome outcome = m_document.Add(m_slots->SelectedRow());
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    m_overwriteButton->Enable();
    m_slots->Select(outcome.row);
    LoadMainCostume();
}

void MainFrame::OnDeleteSlot(wxCommandEvent&)
{
    const std::vector<std::size_t> rows = m_slots->SelectedRows();
    if (rows.size() > 1) {
        DeleteSlots(rows);
        return;
    }
    const DocumentOutcome outcome = m_document.Delete(m_slots->SelectedRow());
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    if (outcome.row == kNoRow) {
        ShowNoSlot();
        return;
    }
    m_slots->Select(outcome.row);
    LoadMainCostume();
}

void MainFrame::ShowNoSlot()
{
    // Nothing is shown any more. The slot commands stay usable, so that Add
    // can start the list again.
    m_thumbnail->Clear();
    m_parameters->Clear();
    m_overwriteButton->Disable();
    m_exportButton->Disable();
    // The shown record is gone: nothing may look it up again.
    m_slots->ForgetShown();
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
    const std::vector<std::size_t> rows = m_slots->SelectedRows();
    if (rows.size() > 1) {
        MoveSlots(rows, step);
        return;
    }
    const DocumentOutcome outcome = m_document.Move(m_slots->SelectedRow(), step);
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    m_slots->Select(outcome.row);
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
        ShowNoSlot();
        return;
    }
    m_slots->Select(outcome.row);
    LoadMainCostume();
}

void MainFrame::MoveSlots(const std::vector<std::size_t>& rows, int step)
{
    // The shown slot moves with the block and stays shown, as one moved slot does.
    const std::size_t current = m_slots->SelectedRow();
    const DocumentOutcome outcome = m_document.MoveRows(rows, step);
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    SelectSlotRows(outcome.rows, current + static_cast<std::size_t>(step));
}

void MainFrame::SelectSlotRows(const std::vector<std::size_t>& rows, std::size_t current)
{
    m_slots->SelectRows(rows, current);
    if (m_galleryPage)
        m_galleryPage->SelectionChanged();
}

bool MainFrame::OneSlotSelected() const
{
    return m_slots->SelectedRows().size() == 1;
}

void MainFrame::FollowSlotSelectionCount()
{
    if (OneSlotSelected())
        return;
    // Export writes a picture of each selected slot, shown or not.
    m_exportButton->Enable(m_slots->SelectedRow() != kNoRow);
    m_overwriteButton->Disable();
    m_parameters->ShutValueBox();
}
