#pragma once

// The size a PNG declares in its header, read before anything is decoded:
// decoders allocate for whatever the header says, and a 100 KB file can declare
// a picture of gigabytes.

#include <cstddef>
#include <cstdint>
#include <optional>

struct PngSize
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Width and height from the IHDR chunk (bytes 16 to 23), or nothing when the
// bytes do not start with the PNG signature and an IHDR chunk of 13 bytes.
std::optional<PngSize> ReadPngSize(const std::uint8_t* data, std::size_t length);

// Thumbnails are 200 x 320; this leaves room for any sane picture while
// keeping a decoded one under 64 MiB.
inline constexpr std::uint32_t kMaxThumbnailSide = 4096;

// True when the bytes are a PNG header declaring a size of 1 to maxSide on
// each side. Anything else is treated like a picture that cannot be decoded.
bool IsPngSizeAcceptable(const std::uint8_t* data, std::size_t length,
                         std::uint32_t maxSide = kMaxThumbnailSide);
