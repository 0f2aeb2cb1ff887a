// MainFrame: the import document and the transfer of its slots.

#include "app/MainFrame.h"

void MainFrame::OnOpenImportFile(wxCommandEvent&) {} // TODO(issue 9)
void MainFrame::OnImportSlotSelected(wxCommandEvent&) {}
void MainFrame::OnTransferSlot(wxCommandEvent&) {}
void MainFrame::LoadToImportCostume() {}
void MainFrame::TransferSlot(CostumeSaveData*, CostumeSaveData*, wxListBox*, wxListBox*, int, int) {}
