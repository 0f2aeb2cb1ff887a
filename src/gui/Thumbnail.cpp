#include "gui/Thumbnail.h"

#include <optional>
#include <string>
#include <string_view>

#include <wx/image.h>
#include <wx/msgdlg.h>

#include "core/picture/ThumbnailDecoder.h"

namespace {

// The decoded pixels as the window library's PNG reader would have made its
// image: no alpha for an opaque picture, a mask colour for one whose pixels are
// only fully opaque or fully transparent, alpha otherwise. Painting and the
// export's base image then stay as they were.
wxImage ImageOf(const ThumbnailPicture& picture)
{
    wxImage image(static_cast<int>(picture.width), static_cast<int>(picture.height), false);
    if (!image.IsOk())
        return image;
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    const std::uint8_t* in = picture.rgba.data();
    unsigned char* rgb = image.GetData();
    bool opaque = true;
    bool binary = true;
    for (std::size_t i = 0; i < count; ++i) {
        rgb[3 * i] = in[4 * i];
        rgb[3 * i + 1] = in[4 * i + 1];
        rgb[3 * i + 2] = in[4 * i + 2];
        const std::uint8_t alpha = in[4 * i + 3];
        opaque = opaque && alpha == 255;
        binary = binary && (alpha == 255 || alpha == 0);
    }
    if (opaque)
        return image;
    if (!binary) {
        image.SetAlpha();
        unsigned char* alpha = image.GetAlpha();
        for (std::size_t i = 0; i < count; ++i)
            alpha[i] = in[4 * i + 3];
        return image;
    }
    // A grey picture cannot hold magenta; a colour one takes the first colour
    // it does not use, or a fixed one, nudging real pixels of that colour.
    unsigned char r = 0xff, g = 0, b = 0xff;
    if (picture.colour && !image.FindFirstUnusedColour(&r, &g, &b)) {
        r = 0xfe;
        g = 0;
        b = 0xff;
    }
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* p = rgb + 3 * i;
        if (in[4 * i + 3] == 0) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        } else if (picture.colour && p[0] == r && p[1] == g && p[2] == b) {
            ++p[0];
        }
    }
    image.SetMaskColour(r, g, b);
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

wxBitmap DecodeThumbnail(const wxString& base64Text)
{
    wxBitmap bitmap = DecodeThumbnailQuietly(base64Text);
    if (!bitmap.IsOk())
        wxMessageBox(kThumbnailFailure, "Error", wxOK | wxICON_ERROR);
    return bitmap;
}
