// MainFrame: exporting the shown slot as a costume picture.

#include "app/MainFrame.h"

void MainFrame::OnButtonExportCostume(wxCommandEvent&) {} // TODO(issue 8)
