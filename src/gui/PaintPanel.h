#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

// Paints a bitmap stretched over the whole client area on black; an empty
// bitmap leaves the window black. Shared by both thumbnail panels. Never
// throws, so it is safe as the whole body of a paint handler.
void PaintStretchedBitmap(wxWindow* window, const wxBitmap& bitmap) noexcept;

// A panel that owns the image it shows.
class PaintPanel : public wxPanel
{
public:
    explicit PaintPanel(wxWindow* parent);

    wxBitmap m_bitmap;

private:
    void OnPaint(wxPaintEvent& event);
};
