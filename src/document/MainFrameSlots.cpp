// MainFrame: the slot commands Add, Delete, Move Up and Move Down.

#include "app/MainFrame.h"

void MainFrame::OnAddSlot(wxCommandEvent&) {}
void MainFrame::OnDeleteSlot(wxCommandEvent&) {}
void MainFrame::OnMoveSlotUp(wxCommandEvent&) {}
void MainFrame::OnMoveSlotDown(wxCommandEvent&) {}
bool MainFrame::AddSlot(CostumeSaveData*, wxListBox*, int) { return false; } // TODO(issue 6)
void MainFrame::DeleteSlot(CostumeSaveData*, wxListBox*, int) {}
void MainFrame::MoveSlot(wxListBox*, int) {}
