// MainFrame: event wiring, the window's close, and painting the main thumbnail.

#include "gui/MainFrame.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "gui/PaintPanel.h"

void MainFrame::BindEvents()
{
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    m_thumbnailPanel->Bind(wxEVT_PAINT, &MainFrame::OnPaintThumbnail, this);
    m_costumeSlotList->Bind(wxEVT_LISTBOX, &MainFrame::OnCostumeSlotSelected, this);
    m_parameterTree->Bind(wxEVT_TREE_SEL_CHANGED, &MainFrame::OnParameterSelected, this);
    m_parameterTree->Bind(wxEVT_TREE_ITEM_EXPANDING, &MainFrame::OnParameterExpanding, this);
    m_overwriteButton->Disable();
    m_exportButton->Disable();
    m_valueText->Bind(wxEVT_TEXT_ENTER, &MainFrame::OnValueEntered, this);
    m_openImportButton->Bind(wxEVT_BUTTON, &MainFrame::OnOpenImportFile, this);
    m_importSlotList->Bind(wxEVT_LISTBOX, &MainFrame::OnImportSlotSelected, this);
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

void MainFrame::OnPaintThumbnail(wxPaintEvent&)
{
    PaintStretchedBitmap(m_thumbnailPanel, m_thumbnailBitmap);
}
