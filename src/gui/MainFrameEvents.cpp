// MainFrame: event wiring and the window's close.

#include "gui/MainFrame.h"

#include <wx/button.h>
#include <wx/listbox.h>

#include "gui/SlotListView.h"

void MainFrame::BindEvents()
{
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    m_slots->List()->Bind(wxEVT_LISTBOX, &MainFrame::OnCostumeSlotSelected, this);
    m_overwriteButton->Disable();
    m_exportButton->Disable();
    m_openImportButton->Bind(wxEVT_BUTTON, &MainFrame::OnOpenImportFile, this);
    m_importSlots->List()->Bind(wxEVT_LISTBOX, &MainFrame::OnImportSlotSelected, this);
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // Unsaved changes are saved or given up only when the user says so; a
    // close that cannot be refused (the session ends) goes ahead.
    if (event.CanVeto() && !AskToSaveChanges()) {
        event.Veto();
        return;
    }
    // The default processing destroys the window, and with it the program ends.
    event.Skip();
}
