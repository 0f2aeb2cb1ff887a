/*
 * A black panel that holds one bitmap; ShowBitmap stores it, then Refresh and Update repaint it at
 * once.
 */
#include "gui/ThumbnailView.h"

ThumbnailView::ThumbnailView(wxWindow* parent) : PaintPanel(parent)
{
    SetBackgroundColour(*wxBLACK);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void ThumbnailView::ShowBitmap(const wxBitmap& bitmap)
{
    m_bitmap = bitmap;
    Refresh(true);
    Update();
}
