// MainFrame: writing the main document back to its file.

#include "app/MainFrame.h"

void MainFrame::OnSaveFile(wxCommandEvent&)
{
    // TODO(issue 6)
}
