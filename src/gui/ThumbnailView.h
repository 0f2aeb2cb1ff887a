#pragma once

// A slot's thumbnail on screen: the picture stretched over a black panel.

#include <wx/bitmap.h>

#include "gui/PaintPanel.h"

class ThumbnailView : public PaintPanel
{
public:
    explicit ThumbnailView(wxWindow* parent);

    // Shows the bitmap now (an empty one leaves the panel black).
    void ShowBitmap(const wxBitmap& bitmap);
    void Clear() { ShowBitmap(wxBitmap()); }
    const wxBitmap& Bitmap() const { return m_bitmap; }
};
