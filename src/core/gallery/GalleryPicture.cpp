#include "core/gallery/GalleryPicture.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <lodepng.h>

#include "core/picture/Base64.h"
#include "core/picture/PngHeader.h"

namespace {

// The first source index covered by each output index, and one past the last:
// every output pixel covers at least one source pixel.
std::vector<unsigned> Boundaries(unsigned source, unsigned output)
{
    std::vector<unsigned> bounds(output + 1);
    for (unsigned i = 0; i <= output; ++i)
        bounds[i] = static_cast<unsigned>(static_cast<std::uint64_t>(i) * source / output);
    return bounds;
}

// The most inflated bytes a PNG of this size can hold: 16-bit RGBA, one
// filter byte per row of each of the seven interlace passes, row padding.
std::size_t MaxInflatedBytes(unsigned width, unsigned height)
{
    return static_cast<std::size_t>(width) * height * 8 + 4 * (static_cast<std::size_t>(height) + 8);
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
            const std::uint64_t divisor = std::uint64_t{255} * (y1 - y0) * (x1 - x0);
            *out++ = static_cast<std::uint8_t>((r + divisor / 2) / divisor);
            *out++ = static_cast<std::uint8_t>((g + divisor / 2) / divisor);
            *out++ = static_cast<std::uint8_t>((b + divisor / 2) / divisor);
        }
    }
    return picture;
}

GalleryPicture MakeGalleryPicture(std::string_view base64Text, unsigned width, unsigned height)
{
    try {
        const std::optional<std::string> png = DecodeBase64(base64Text);
        if (!png)
            return {};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(png->data());
        // The decoder allocates whatever the header declares.
        if (!IsPngSizeAcceptable(bytes, png->size()))
            return {};
        const std::optional<PngSize> size = ReadPngSize(bytes, png->size());

        lodepng::State state;
        state.info_raw.colortype = LCT_RGBA;
        state.info_raw.bitdepth = 8;
        state.decoder.read_text_chunks = 0;
        state.decoder.remember_unknown_chunks = 0;
        state.decoder.zlibsettings.max_output_size = MaxInflatedBytes(size->width, size->height);
        std::vector<unsigned char> pixels;
        unsigned decodedWidth = 0;
        unsigned decodedHeight = 0;
        if (lodepng::decode(pixels, decodedWidth, decodedHeight, state, bytes, png->size()) != 0)
            return {};
        if (pixels.size() != static_cast<std::size_t>(decodedWidth) * decodedHeight * 4)
            return {};
        return ScaleOverBlack(pixels.data(), decodedWidth, decodedHeight, width, height);
    } catch (...) {
        return {}; // out of memory: undecodable too
    }
}

std::uint64_t ThumbnailFingerprint(std::string_view base64Text)
{
    const std::uint64_t hash = std::hash<std::string_view>{}(base64Text);
    return hash ^ (static_cast<std::uint64_t>(base64Text.size()) * 0x9E3779B97F4A7C15ull);
}
