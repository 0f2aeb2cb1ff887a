// MainFrame: File > Quit and Help > About.

#include "gui/AboutBox.h"
#include "gui/MainFrame.h"

void MainFrame::OnQuit(wxCommandEvent&)
{
    // Through the close request, so unsaved changes are asked about.
    Close();
}

void MainFrame::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info = ProgramAboutInfo();
    // The installed program's icon (none when it runs from the build folder).
    if (!GetIcons().IsEmpty())
        info.SetIcon(GetIcons().GetIcon(128, wxIconBundle::FALLBACK_NEAREST_LARGER));
    wxAboutBox(info, this);
}
