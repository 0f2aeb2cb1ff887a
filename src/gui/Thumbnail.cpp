#include "gui/Thumbnail.h"

#include <optional>
#include <string>
#include <string_view>

#include <wx/image.h>
#include <wx/msgdlg.h>

#include "core/picture/ThumbnailDecoder.h"

namespace {

// The decoded pixels as the window library's PNG reader makes its image: no
// alpha channel for an opaque picture, alpha (with each pixel's own colour)
// as soon as one pixel is not opaque. Painting and the export's base image
// then stay as they were.
wxImage ImageOf(const ThumbnailPicture& picture)
{
    wxImage image(static_cast<int>(picture.width), static_cast<int>(picture.height), false);
    if (!image.IsOk())
        return image;
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    const std::uint8_t* in = picture.rgba.data();
    unsigned char* rgb = image.GetData();
    bool opaque = true;
    for (std::size_t i = 0; i < count; ++i) {
        rgb[3 * i] = in[4 * i];
        rgb[3 * i + 1] = in[4 * i + 1];
        rgb[3 * i + 2] = in[4 * i + 2];
        opaque = opaque && in[4 * i + 3] == 255;
    }
    if (!opaque) {
        image.SetAlpha();
        unsigned char* alpha = image.GetAlpha();
        for (std::size_t i = 0; i < count; ++i)
            alpha[i] = in[4 * i + 3];
    }
    return image;
}

} // namespace

const char* const kThumbnailFailure = "Failed to load image.";

wxBitmap DecodeThumbnailQuietly(const wxString& base64Text)
{
    try {
        // Anything outside ASCII is not Base64 and is refused as such.
        const wxScopedCharBuffer ascii = base64Text.ToAscii('_');
        std::string why;
        const std::optional<ThumbnailPicture> picture =
            DecodeThumbnail(std::string_view(ascii.data(), ascii.length()), why);
        if (!picture)
            return wxBitmap();
        const wxImage image = ImageOf(*picture);
        if (!image.IsOk())
            return wxBitmap();
        wxBitmap bitmap(image);
        return bitmap.IsOk() ? bitmap : wxBitmap();
    } catch (...) {
        return wxBitmap(); // out of memory for a huge picture: undecodable too
    }
}

void ShowThumbnailFailure()
{
    wxMessageBox(kThumbnailFailure, "Error", wxOK | wxICON_ERROR);
}
