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
    Bind(wxEVT_MENU, &MainFrame::OnOpenFile, this, wxID_OPEN);
    m_thumbnailPanel->Bind(wxEVT_PAINT, &MainFrame::OnPaintThumbnail, this);
    m_costumeSlotList->Bind(wxEVT_LISTBOX, &MainFrame::OnCostumeSlotSelected, this);
    m_parameterTree->Bind(wxEVT_TREE_SEL_CHANGED, &MainFrame::OnParameterSelected, this);
    m_parameterTree->Bind(wxEVT_TREE_ITEM_EXPANDING, &MainFrame::OnParameterExpanding, this);
    m_exportButton->Bind(wxEVT_BUTTON, &MainFrame::OnButtonExportCostume, this);
    m_overwriteButton->Bind(wxEVT_BUTTON, &MainFrame::OnButtonImportCostume, this);
    m_overwriteButton->Disable();
    m_exportButton->Disable();
    Bind(wxEVT_MENU, &MainFrame::OnSaveFile, this, wxID_SAVE);
    m_addSlotButton->Bind(wxEVT_BUTTON, &MainFrame::OnAddSlot, this);
    Bind(wxEVT_MENU, &MainFrame::OnAddSlot, this, ID_ADD_SLOT);
    m_removeSlotButton->Bind(wxEVT_BUTTON, &MainFrame::OnDeleteSlot, this);
    Bind(wxEVT_MENU, &MainFrame::OnDeleteSlot, this, ID_DELETE_SLOT);
    m_moveSlotUpButton->Bind(wxEVT_BUTTON, &MainFrame::OnMoveSlotUp, this);
    Bind(wxEVT_MENU, &MainFrame::OnMoveSlotUp, this, ID_MOVE_SLOT_UP);
    m_moveSlotDownButton->Bind(wxEVT_BUTTON, &MainFrame::OnMoveSlotDown, this);
    Bind(wxEVT_MENU, &MainFrame::OnMoveSlotDown, this, ID_MOVE_SLOT_DOWN);
    m_costumeSlotList->Bind(wxEVT_KEY_DOWN, &MainFrame::OnSlotListKey, this);
    m_valueText->Bind(wxEVT_TEXT_ENTER, &MainFrame::OnValueEntered, this);
    m_openImportButton->Bind(wxEVT_BUTTON, &MainFrame::OnOpenImportFile, this);
    m_importSlotList->Bind(wxEVT_LISTBOX, &MainFrame::OnImportSlotSelected, this);
    m_transferButton->Bind(wxEVT_BUTTON, &MainFrame::OnTransferSlot, this);
    InstallDropTargets();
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
