#include "core/picture/ThumbnailDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <lodepng.h>
#include <zlib.h>

#include "core/picture/Base64.h"

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::string SizeText(const PngSize& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

std::string Unreadable(unsigned code)
{
    return std::string("not a readable PNG (") + lodepng_error_text(code) + ")";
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

// The PNG library's code for the first chunk that keeps the file from being
// read, or 0: a chunk longer than the format allows or running past the end
// (a file that ends before its end chunk counts so), or a critical chunk
// whose CRC is wrong. A damaged ancillary chunk (lower-case first letter) is
// left to the library, which skips what it does not need. System zlib checks
// CRCs several times faster than the library, so the library is told to skip
// its own check after this one.
unsigned ChunkProblem(const std::uint8_t* png, std::size_t length)
{
    std::size_t at = 8; // the signature
    for (;;) {
        if (length - at < 12)
            return 30;
        const std::size_t dataLength = BigEndian32(png + at);
        if (dataLength > 0x7FFFFFFFu)
            return 63;
        if (dataLength > length - at - 12)
            return 30;
        const std::uint8_t* typeAndData = png + at + 4;
        // Within uInt: checked against 2^31 above.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), typeAndData, static_cast<uInt>(dataLength + 4));
        const bool critical = (typeAndData[0] & 0x20) == 0;
        if (critical && crc != BigEndian32(typeAndData + 4 + dataLength))
            return 57;
        if (std::memcmp(typeAndData, "IEND", 4) == 0)
            return 0;
        at += dataLength + 12;
    }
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

ThumbnailCheck CheckThumbnailText(std::string_view base64Text, const ThumbnailLimits& limits)
{
    ThumbnailCheck result;
    try {
        if (base64Text.size() > limits.maxTextBytes) {
            result.why = "too long";
            return result;
        }
        std::optional<std::string> png = DecodeBase64(base64Text);
        if (!png) {
            result.why = "not Base64";
            return result;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(png->data());
        const std::optional<PngSize> size = ReadPngSize(bytes, png->size());
        // The format allows 1 to 2^31 - 1 pixels on a side.
        if (!size || size->width == 0 || size->height == 0 || size->width > 0x7FFFFFFFu ||
            size->height > 0x7FFFFFFFu) {
            result.why = "not a PNG";
            return result;
        }
        result.size = size;
        // The decoder allocates whatever the header declares: a small file
        // can ask for gigabytes.
        if (size->width > limits.maxSide || size->height > limits.maxSide ||
            std::uint64_t{size->width} * size->height > limits.maxPixels) {
            result.why = "too large (" + SizeText(*size) + ")";
            return result;
        }
        result.png = std::move(*png);
    } catch (...) {
        result.png.clear();
        result.why = "too long"; // out of memory for a huge text
    }
    return result;
}

std::optional<ThumbnailPicture> DecodeThumbnailPng(const ThumbnailCheck& checked, std::string& why)
{
    why.clear();
    if (!checked.why.empty() || !checked.size) {
        why = checked.why.empty() ? "not a PNG" : checked.why;
        return std::nullopt;
    }
    try {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(checked.png.data());
        const std::size_t length = checked.png.size();
        if (const unsigned code = ChunkProblem(bytes, length)) {
            why = Unreadable(code);
            return std::nullopt;
        }
        lodepng::State state;
        state.info_raw.colortype = LCT_RGBA;
        state.info_raw.bitdepth = 8;
        // Only the picture matters here; texts could inflate to many megabytes.
        state.decoder.read_text_chunks = 0;
        state.decoder.remember_unknown_chunks = 0;
        state.decoder.ignore_crc = 1; // checked above
        state.decoder.zlibsettings.max_output_size =
            std::max<std::size_t>(1, InflatedBytes(bytes, checked.size->width, checked.size->height));
        state.decoder.zlibsettings.custom_zlib = InflateWithZlib;
        ThumbnailPicture picture;
        unsigned width = 0;
        unsigned height = 0;
        if (const unsigned code = lodepng::decode(picture.rgba, width, height, state, bytes, length)) {
            why = Unreadable(code);
            return std::nullopt;
        }
        if (picture.rgba.size() != static_cast<std::size_t>(width) * height * 4) {
            why = Unreadable(91);
            return std::nullopt;
        }
        picture.width = width;
        picture.height = height;
        return picture;
    } catch (...) {
        why = Unreadable(83); // out of memory
    }
    return std::nullopt;
}

std::optional<ThumbnailPicture> DecodeThumbnail(std::string_view base64Text, std::string& why,
                                                const ThumbnailLimits& limits)
{
    return DecodeThumbnailPng(CheckThumbnailText(base64Text, limits), why);
}
