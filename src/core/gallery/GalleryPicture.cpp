#include "core/gallery/GalleryPicture.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <climits>
#include <cstdlib>
#include <cstring>

#include <lodepng.h>
#include <zlib.h>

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

// The inflated size of the image data the header declares (rows with their
// filter bytes, for each of the seven passes when interlaced), or the most
// any PNG of that size can hold when the header names no valid format: the
// decoder refuses those anyway.
std::size_t InflatedBytes(const std::uint8_t* png, unsigned width, unsigned height)
{
    const unsigned depth = png[24];
    unsigned channels = 0;
    switch (png[25]) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    }
    const std::uint64_t bits = std::uint64_t{channels} * depth;
    if (bits == 0 || bits > 64)
        return static_cast<std::size_t>(width) * height * 8 + 4 * (static_cast<std::size_t>(height) + 8);
    auto rows = [bits](std::uint64_t w, std::uint64_t h) { return w == 0 || h == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
    if (png[28] == 0)
        return static_cast<std::size_t>(rows(width, height));
    static const unsigned ix[7] = {0, 4, 0, 2, 0, 1, 0}, iy[7] = {0, 0, 4, 0, 2, 0, 1};
    static const unsigned dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += rows((std::uint64_t{width} + dx[pass] - ix[pass] - 1) / dx[pass],
                      (std::uint64_t{height} + dy[pass] - iy[pass] - 1) / dy[pass]);
    return static_cast<std::size_t>(total);
}

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// True when every chunk up to IEND lies inside the bytes and every critical
// one has a correct CRC. System zlib checks CRCs several times faster than
// the PNG library, so the library is told to skip its own check after this one.
bool ChunksIntact(const std::uint8_t* png, std::size_t length)
{
    std::size_t at = 8; // the signature
    while (length - at >= 12) {
        const std::size_t dataLength = BigEndian32(png + at);
        if (dataLength > length - at - 12)
            return false;
        const std::uint8_t* typeAndData = png + at + 4;
        uLong crc = crc32(0L, Z_NULL, 0);
        // Within uInt: the data of one chunk is below 2^31 bytes by the PNG rules
        // and below the length checked above.
        if (dataLength + 4 > UINT_MAX)
            return false;
        crc = crc32(crc, typeAndData, static_cast<uInt>(dataLength + 4));
        // As the main view's decoder does: a damaged critical chunk refuses
        // the picture, a damaged ancillary one (lower-case first letter) is
        // left to the PNG library, which skips what it does not need.
        const bool critical = (typeAndData[0] & 0x20) == 0;
        if (critical && crc != BigEndian32(typeAndData + 4 + dataLength))
            return false;
        if (std::memcmp(typeAndData, "IEND", 4) == 0)
            return true;
        at += dataLength + 12;
    }
    return false;
}

// The PNG library's inflation hook, on system zlib (several times faster than
// the library's own): inflates into one buffer of the library's output limit
// and refuses a stream that does not end within it.
unsigned InflateWithZlib(unsigned char** out, std::size_t* outSize, const unsigned char* in, std::size_t inSize,
                         const LodePNGDecompressSettings* settings)
{
    *out = nullptr;
    *outSize = 0;
    const std::size_t limit = settings->max_output_size;
    if (limit == 0 || limit > UINT_MAX || inSize > UINT_MAX)
        return 109;
    // The library frees the buffer with free().
    auto* buffer = static_cast<unsigned char*>(std::malloc(limit));
    if (buffer == nullptr)
        return 83;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        std::free(buffer);
        return 83;
    }
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(limit);
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = limit - stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        std::free(buffer);
        return 109;
    }
    *out = buffer;
    *outSize = produced;
    return 0;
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
    if (m_taken && (pixels > m_left || std::chrono::steady_clock::now() >= m_deadline))
        return false;
    m_left -= std::min(pixels, m_left);
    m_taken = true;
    return true;
}

GalleryPicture MakeGalleryPicture(std::string_view base64Text, unsigned width, unsigned height)
{
    try {
        if (!GalleryPictureCost(base64Text))
            return {};
        const std::optional<std::string> png = DecodeBase64(base64Text);
        if (!png)
            return {};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(png->data());
        // The decoder allocates whatever the header declares.
        if (!IsPngSizeAcceptable(bytes, png->size()))
            return {};
        const std::optional<PngSize> size = ReadPngSize(bytes, png->size());
        if (!ChunksIntact(bytes, png->size()))
            return {};

        lodepng::State state;
        state.info_raw.colortype = LCT_RGBA;
        state.info_raw.bitdepth = 8;
        state.decoder.read_text_chunks = 0;
        state.decoder.remember_unknown_chunks = 0;
        state.decoder.ignore_crc = 1; // checked above
        state.decoder.zlibsettings.max_output_size = std::max<std::size_t>(1, InflatedBytes(bytes, size->width, size->height));
        state.decoder.zlibsettings.custom_zlib = InflateWithZlib;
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
