#pragma once

// The one decoder of slot thumbnails (a record's base64ThumbnailImage: Base64
// text of a PNG) for every view: the thumbnail panels, the Gallery's cells,
// costume-tool's checks and the pictures it exports, and the check that a
// costume picture read in carries a thumbnail these can show. Every check and
// bound is applied before the step it protects, and each refusal says why in
// the words costume-tool prints. Plain bytes in and out; never throws.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture/PngHeader.h"

// What a caller allows one thumbnail to cost. The panels that show one
// picture at a time keep the per-side bound alone; the Gallery adds a bound on
// the pixels and on the text (see GalleryPicture.h).
struct ThumbnailLimits
{
    std::uint32_t maxSide = kMaxThumbnailSide;
    std::uint64_t maxPixels = std::numeric_limits<std::uint64_t>::max();
    std::size_t maxTextBytes = std::numeric_limits<std::size_t>::max();
};

// A thumbnail text checked as far as it can be without decoding the picture:
// strict Base64, the PNG signature and header, the declared size within the
// limits.
struct ThumbnailCheck
{
    std::string png;             // the PNG file, when `why` is empty
    std::optional<PngSize> size; // what the header declares, when it declares a size
    std::string why;             // "not Base64", "not a PNG", "too large (W x H)", "too long"; empty when it passed
};
ThumbnailCheck CheckThumbnailText(std::string_view base64Text, const ThumbnailLimits& limits = {});

// A decoded thumbnail: width x height pixels of 8-bit RGBA, row by row.
struct ThumbnailPicture
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// The picture of a checked thumbnail, or nothing with `why` ("not a readable
// PNG (...)"). Refuses a chunk that runs past the end, a missing end chunk, a
// damaged critical chunk (a damaged ancillary one is skipped) and image data
// that inflates past what the header declares; nothing is allocated beyond
// what the checked size needs.
std::optional<ThumbnailPicture> DecodeThumbnailPng(const ThumbnailCheck& checked, std::string& why);

// Both steps: the thumbnail text's picture, or nothing with `why`.
std::optional<ThumbnailPicture> DecodeThumbnail(std::string_view base64Text, std::string& why,
                                                const ThumbnailLimits& limits = {});
