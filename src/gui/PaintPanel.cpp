#include "gui/PaintPanel.h"

#include <memory>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

void PaintStretchedBitmap(wxWindow* window, const wxBitmap& bitmap) noexcept
{
    // An exception leaving a paint handler ends the program, and a message box
    // cannot be shown from one: whatever fails, the panel just stays black.
    try {
        wxAutoBufferedPaintDC dc(window);
        const wxSize size = window->GetClientSize();
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc && bitmap.IsOk()) {
            const wxGraphicsBitmap graphicsBitmap = gc->CreateBitmap(bitmap);
            gc->DrawBitmap(graphicsBitmap, 0.0, 0.0, static_cast<wxDouble>(size.GetWidth()),
                           static_cast<wxDouble>(size.GetHeight()));
        }
    } catch (...) {
    }
}

PaintPanel::PaintPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 320))
{
    Bind(wxEVT_PAINT, &PaintPanel::OnPaint, this);
}

void PaintPanel::OnPaint(wxPaintEvent&)
{
    PaintStretchedBitmap(this, m_bitmap);
}
