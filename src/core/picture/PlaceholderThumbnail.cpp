/*
 * Draws a figure in two greys at kPlaceholderWidth by kPlaceholderHeight, encodes it as PNG and
 * then Base64, and keeps the text for the whole run. Recognising the placeholder is a plain text
 * comparison, so the encoding must give the same bytes each time.
 */
#include "core/picture/PlaceholderThumbnail.h"

#include <cstdint>
#include <vector>

#include <lodepng.h>

#include "core/picture/Base64.h"

namespace {

bool InFigure(int x, int y)
{
    const int dx = x - 100, dy = y - 80;
    // An ellipse centred at (100, 80), 30 pixels to each side and 34 up and down. For example dx =
    // 30, dy = 0 gives 900·1156, exactly the limit, so that pixel is inside.
    if (dx * dx * 34 * 34 + dy * dy * 30 * 30 <= 30 * 30 * 34 * 34)
        return true; // head
    if (x >= 62 && x < 138 && y >= 112 && y < 210)
        return true; // body
    if (y >= 120 && y < 200 && ((x >= 44 && x < 60) || (x >= 140 && x < 156)))
        return true; // arms
    return y >= 210 && y < 292 && ((x >= 72 && x < 96) || (x >= 104 && x < 128)); // legs
}

std::string MakePlaceholderText()
{
    std::vector<unsigned char> rgba(std::size_t(kPlaceholderWidth) * kPlaceholderHeight * 4);
    for (unsigned y = 0; y < kPlaceholderHeight; ++y)
        for (unsigned x = 0; x < kPlaceholderWidth; ++x) {
            const unsigned char grey = InFigure(int(x), int(y)) ? 0x8C : 0x5A;
            unsigned char* pixel = &rgba[(std::size_t(y) * kPlaceholderWidth + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 0xFF;
        }
    std::vector<unsigned char> png;
    lodepng::State state;
    // No encoder-name text chunk is written, so the bytes hold only the picture.
    state.encoder.add_id = 0;
    if (lodepng::encode(png, rgba, kPlaceholderWidth, kPlaceholderHeight, state) != 0)
        return std::string(); // the library cannot fail on this picture; an empty text shows the grey cell
    return EncodeBase64(png.data(), static_cast<std::uint32_t>(png.size()));
}

} // namespace

const std::string& PlaceholderThumbnailText()
{
    // Built once, on the first call.
    static const std::string text = MakePlaceholderText();
    return text;
}

bool IsPlaceholderThumbnail(std::string_view base64Text)
{
    const std::string& placeholder = PlaceholderThumbnailText();
    // An empty placeholder matches nothing, so an empty thumbnail text is never taken for it.
    return !placeholder.empty() && base64Text == placeholder;
}
