// MainFrame: the value editor of the Edit page.

#include "app/MainFrame.h"

#include <wx/treectrl.h>

void MainFrame::OnParameterSelected(wxTreeEvent&) {} // TODO(issue 7)
void MainFrame::OnValueEntered(wxCommandEvent&) {}
