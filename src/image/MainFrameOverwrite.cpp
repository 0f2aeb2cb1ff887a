// MainFrame: overwriting the shown slot from a costume picture.

#include "app/MainFrame.h"

void MainFrame::OnButtonImportCostume(wxCommandEvent&) {} // TODO(issue 8)
