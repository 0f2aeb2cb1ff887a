// MainFrame: File > Quit, Help > About, and the buttons' tooltips and keys.

#include <vector>

#include <wx/button.h>
#include <wx/menu.h>

#include "gui/AboutBox.h"
#include "gui/MainFrame.h"

namespace {
// A key does what a click on its button does, and only when the button can be
// clicked: enabled, and on the page that is showing.
void PressIfAvailable(wxButton* button)
{
    if (!button->IsEnabled() || !button->IsShownOnScreen())
        return;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}
} // namespace

void MainFrame::BuildHelpMenu()
{
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(wxID_EXIT);
    Bind(wxEVT_MENU, &MainFrame::OnQuit, this, wxID_EXIT);

    auto* helpMenu = new wxMenu;
    helpMenu->Append(wxID_ABOUT);
    m_menuBar->Append(helpMenu, "   &Help   ");
    Bind(wxEVT_MENU, &MainFrame::OnAbout, this, wxID_ABOUT);
}

void MainFrame::AddToolTipsAndKeys()
{
    // The slot buttons share their keys with the Costume Slot menu.
    m_addSlotButton->SetToolTip("Add Slot (Ctrl+U)");
    m_removeSlotButton->SetToolTip("Delete Slot (Delete)");
    m_moveSlotUpButton->SetToolTip("Move Slot Up (Ctrl+Up)");
    m_moveSlotDownButton->SetToolTip("Move Slot Down (Ctrl+Down)");

    // The other three have no menu item: their keys are caught before any
    // control sees them, wherever the focus is.
    struct Key
    {
        wxButton* button;
        int keyCode;
        const char* tip;
    };
    const std::vector<Key> keys = {
        {m_exportButton, 'E', "Export Selected Costume (Ctrl+E)"},
        {m_overwriteButton, 'I', "Overwrite Selected Costume From File (Ctrl+I)"},
        {m_transferButton, 'T', "Transfer the selected slot into the main list (Ctrl+T)"},
    };
    for (const Key& key : keys)
        key.button->SetToolTip(key.tip);
    Bind(wxEVT_CHAR_HOOK, [keys](wxKeyEvent& event) {
        if (event.GetModifiers() == wxMOD_CONTROL) {
            for (const Key& key : keys) {
                if (event.GetKeyCode() == key.keyCode) {
                    PressIfAvailable(key.button);
                    return;
                }
            }
        }
        event.Skip();
    });
}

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
