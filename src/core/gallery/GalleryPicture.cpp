/*
 * Turns a record's Base64 PNG thumbnail into an RGB picture the size of one cell.
 * GalleryPictureCost prices the picture in pixels from its header alone. DecodeThumbnail then
 * decodes it under the gallery's bounds, and ScaleOverBlack averages the RGBA pixels onto the
 * cell's grid. GalleryPaintBudget lets a paint ask, cell by cell, whether that cost still fits. A
 * refusal returns an empty GalleryPicture instead of throwing.
 */
#include "core/gallery/GalleryPicture.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/picture/Base64.h"
#include "core/picture/PngHeader.h"
#include "core/picture/ThumbnailDecoder.h"

namespace {

// The first source index covered by each output index, and one past the last:
// every output pixel covers at least one source pixel.
std::vector<unsigned> Boundaries(unsigned source, unsigned output)
{
    // Output pixel i spans [i*source/output, (i+1)*source/output). With source 3 and output 2 the
    // bounds are 0, 1, 3, so pixel 1 covers rows 1 and 2; the 64-bit product keeps i*source from
    // overflowing.
    std::vector<unsigned> bounds(output + 1);
    for (unsigned i = 0; i <= output; ++i)
        bounds[i] = static_cast<unsigned>(static_cast<std::uint64_t>(i) * source / output);
    return bounds;
}

} // namespace

GalleryPicture ScaleOverBlack(const std::uint8_t* rgba, unsigned sourceWidth, unsigned sourceHeight,
                              unsigned width, unsigned height)
{
    GalleryPicture picture;
    if (rgba == nullptr || sourceWidth == 0 || sourceHeight == 0 || width == 0 || height == 0)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<std::size_t>(width) * height * 3);

    const std::vector<unsigned> xs = Boundaries(sourceWidth, width);
    const std::vector<unsigned> ys = Boundaries(sourceHeight, height);
    std::uint8_t* out = picture.rgb.data();
    for (unsigned y = 0; y < height; ++y) {
        const unsigned y0 = ys[y];
        // Enlarging gives empty spans: source 2 and output 4 give bounds 0, 0, 1, 1, 2, and max
        // widens [0,0) to [0,1). y0 is always below the source size, so y0 + 1 stays in range.
        const unsigned y1 = std::max(ys[y + 1], y0 + 1);
        for (unsigned x = 0; x < width; ++x) {
            const unsigned x0 = xs[x];
            const unsigned x1 = std::max(xs[x + 1], x0 + 1);
            // Colour weighted by coverage: the average of the pixels as they
            // look over black.
            std::uint64_t r = 0, g = 0, b = 0;
            for (unsigned sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = rgba + (static_cast<std::size_t>(sy) * sourceWidth + x0) * 4;
                for (unsigned sx = x0; sx < x1; ++sx, p += 4) {
                    r += std::uint64_t{p[0]} * p[3];
                    g += std::uint64_t{p[1]} * p[3];
                    b += std::uint64_t{p[2]} * p[3];
                }
            }
            // Dividing by 255 times the span's pixel count turns the alpha-weighted sum into an
            // average over black, rounded to nearest. One opaque pixel of red 200 stays 200; at
            // alpha 128 it gives (25600 + 127) / 255 = 100.
            const std::uint64_t divisor = std::uint64_t{255} * (y1 - y0) * (x1 - x0);
            *out++ = static_cast<std::uint8_t>((r + divisor / 2) / divisor);
            *out++ = static_cast<std::uint8_t>((g + divisor / 2) / divisor);
            *out++ = static_cast<std::uint8_t>((b + divisor / 2) / divisor);
        }
    }
    return picture;
}

std::optional<std::uint64_t> GalleryPictureCost(std::string_view base64Text)
{
    if (base64Text.size() > kGalleryMaxThumbnailText)
        return std::nullopt;
    // 44 characters are 33 bytes: the signature, IHDR's length and type, width
    // and height, depth, colour type and the rest of IHDR but its CRC.
    const std::optional<std::string> header = DecodeBase64(base64Text.substr(0, 44));
    if (!header)
        return std::nullopt;
    const std::optional<PngSize> size =
        ReadPngSize(reinterpret_cast<const std::uint8_t*>(header->data()), header->size());
    if (!size || size->width == 0 || size->height == 0)
        return std::nullopt;
    const std::uint64_t pixels = std::uint64_t{size->width} * size->height;
    // The product is taken in 64 bits, so two large sides cannot overflow before the comparison.
    if (pixels > kGalleryMaxPicturePixels)
        return std::nullopt;
    return pixels;
}

GalleryPaintBudget::GalleryPaintBudget(std::uint64_t pixels, std::chrono::milliseconds time)
    : m_left(pixels), m_deadline(std::chrono::steady_clock::now() + time)
{
}

bool GalleryPaintBudget::Take(std::uint64_t pixels)
{
    // Refusal applies only after a first picture was taken. After that, a picture larger than the
    // pixels left, or a passed deadline, stops this paint.
    if (m_taken && (pixels > m_left || std::chrono::steady_clock::now() >= m_deadline))
        return false;
    // The count is clamped at zero: with 100 pixels left, a first take of 500 leaves 0, and any
    // later take of 1 or more is refused.
    m_left -= std::min(pixels, m_left);
    m_taken = true;
    return true;
}

GalleryPicture MakeGalleryPicture(std::string_view base64Text, unsigned width, unsigned height)
{
    // The cheap look at the header first: a refused cell costs no decoding.
    if (!GalleryPictureCost(base64Text))
        return {};
    // The decoder is given the gallery's pixel and text bounds in place of whatever
    // ThumbnailLimits holds by default.
    ThumbnailLimits limits;
    limits.maxPixels = kGalleryMaxPicturePixels;
    limits.maxTextBytes = kGalleryMaxThumbnailText;
    // The reason for a refusal is dropped, since the cell only shows its placeholder.
    std::string why;
    const std::optional<ThumbnailPicture> picture = DecodeThumbnail(base64Text, why, limits);
    if (!picture)
        return {};
    try {
        return ScaleOverBlack(picture->rgba.data(), picture->width, picture->height, width, height);
    } catch (...) {
        return {}; // out of memory: undecodable too
    }
}

std::uint64_t ThumbnailFingerprint(std::string_view base64Text)
{
    // std::hash is required to agree only within one run of the program, so fingerprints are
    // comparable only within that run.
    const std::uint64_t hash = std::hash<std::string_view>{}(base64Text);
    return hash ^ (static_cast<std::uint64_t>(base64Text.size()) * 0x9E3779B97F4A7C15ull);
}
