#include "gui/Thumbnail.h"

#include <wx/base64.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>

#include "core/picture/PngHeader.h"

namespace {

// The picture, or an invalid bitmap when it cannot be shown. Never throws.
wxBitmap DecodePng(const wxMemoryBuffer& png)
{
    // The decoder allocates whatever the header declares: a small file can ask
    // for gigabytes. An oversized or empty picture counts as undecodable.
    if (!IsPngSizeAcceptable(static_cast<const std::uint8_t*>(png.GetData()), png.GetDataLen()))
        return wxBitmap();
    try {
        // The box of the caller is the only report; the image handler's own
        // log messages would pop up a second dialog.
        wxLogNull quiet;
        wxMemoryInputStream stream(png.GetData(), png.GetDataLen());
        wxImage image;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG, -1) || !image.IsOk())
            return wxBitmap();
        return wxBitmap(image);
    } catch (...) {
        return wxBitmap();
    }
}

} // namespace

const char* const kThumbnailFailure = "Failed to load image.";

wxBitmap DecodeThumbnailQuietly(const wxString& base64Text)
{
    wxBitmap bitmap;
    try {
        const wxScopedCharBuffer ascii = base64Text.ToAscii('_');
        const wxMemoryBuffer png = wxBase64Decode(ascii.data(), ascii.length(), wxBase64DecodeMode_Strict);
        if (!png.IsEmpty())
            bitmap = DecodePng(png);
    } catch (...) {
        bitmap = wxBitmap(); // out of memory for a huge text: undecodable too
    }
    return bitmap.IsOk() ? bitmap : wxBitmap();
}

wxBitmap DecodeThumbnail(const wxString& base64Text)
{
    wxBitmap bitmap = DecodeThumbnailQuietly(base64Text);
    if (!bitmap.IsOk())
        wxMessageBox(kThumbnailFailure, "Error", wxOK | wxICON_ERROR);
    return bitmap;
}
