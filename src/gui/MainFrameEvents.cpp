// MainFrame: event wiring, the window's close, and what follows every change
// of the main document.

#include "gui/MainFrame.h"

#include <wx/button.h>
#include <wx/listbox.h>

#include "gui/FileField.h"
#include "gui/GalleryPanel.h"
#include "gui/OpenCommands.h"
#include "gui/SaveCommands.h"
#include "gui/SlotListView.h"

void MainFrame::BindEvents()
{
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    m_slots->List()->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_show->ShowMain(); });
    m_overwriteButton->Disable();
    m_exportButton->Disable();
    m_openImportButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_open->AskAndOpenImport(); });
    m_importSlots->List()->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_show->ShowImport(); });
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // Unsaved changes are saved or given up only when the user says so; a
    // close that cannot be refused (the session ends) goes ahead.
    if (event.CanVeto() && !m_save->AskToSaveChanges()) {
        event.Veto();
        return;
    }
    // The default processing destroys the window, and with it the program ends.
    event.Skip();
}

void MainFrame::AfterMainDocumentChanged()
{
    UpdateCommands();
    m_fileField->Update();
    if (m_galleryPage)
        m_galleryPage->DocumentChanged();
}
