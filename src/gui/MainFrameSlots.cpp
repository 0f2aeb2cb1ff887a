// MainFrame: the slot commands Add, Delete, Move Up and Move Down.

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>

#include "gui/ListSelection.h"
#include "gui/MainFrame.h"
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
    const DocumentOutcome outcome = m_document.Move(SelectedSlotRow(), step);
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
}
