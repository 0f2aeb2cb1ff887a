/*
 * Reads width and height straight from the IHDR chunk, after checking the signature and IHDR's
 * declared length and type, and tests them against a per-side bound.
 */
#include "core/picture/PngHeader.h"

#include <cstring>

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

} // namespace

std::optional<PngSize> ReadPngSize(const std::uint8_t* data, std::size_t length)
{
    // Twenty-four bytes cover the signature, IHDR's length and type, and the two sizes.
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, IHDR length (13) and type, then width and height.
    if (data == nullptr || length < 24 || std::memcmp(data, signature, 8) != 0 || BigEndian32(data + 8) != 13 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return PngSize{BigEndian32(data + 16), BigEndian32(data + 20)};
}

bool IsPngSizeAcceptable(const std::uint8_t* data, std::size_t length, std::uint32_t maxSide)
{
    const std::optional<PngSize> size = ReadPngSize(data, length);
    // With maxSide 4096, 4096 x 1 passes; 4097 x 10 fails, and so does 0 x 10.
    return size && size->width >= 1 && size->height >= 1 && size->width <= maxSide && size->height <= maxSide;
}
