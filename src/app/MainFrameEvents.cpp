// MainFrame: event wiring, the window's close, and painting the main thumbnail.

#include "app/MainFrame.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>

#include "app/PaintPanel.h"

void MainFrame::BindEvents()
{
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_MENU, &MainFrame::OnOpenFile, this, wxID_OPEN);
    m_thumbnailPanel->Bind(wxEVT_PAINT, &MainFrame::OnPaintThumbnail, this);
    m_costumeSlotList->Bind(wxEVT_LISTBOX, &MainFrame::OnCostumeSlotSelected, this);
    m_overwriteButton->Disable();
    m_exportButton->Disable();
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // No question about unsaved edits: the default processing destroys the
    // window, and with it the program ends.
    event.Skip();
}

void MainFrame::OnPaintThumbnail(wxPaintEvent&)
{
    PaintStretchedBitmap(m_thumbnailPanel, m_thumbnailBitmap);
}
