// MainFrame: the slot commands Add, Delete, Move Up and Move Down.

#include <wx/button.h>

#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
#include "gui/ParameterView.h"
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
    const DocumentOutcome outcome = m_document.Move(m_slots->SelectedRow(), step);
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    m_slots->Select(outcome.row);
}
