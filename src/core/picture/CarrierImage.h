#pragma once

// A picture of the player's choosing (a screenshot of the costume in the
// game, say) that carries a costume: decoded from PNG or JPEG within bounds,
// scaled down to at most kMaxCarrierSide a side, and written as a costume
// picture whose pixels are that image and whose texts are the slot's.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The largest side of the picture written; a larger image is scaled down.
inline constexpr unsigned kMaxCarrierSide = 4096;
// Bounds on the image given, checked from its header before it is decoded.
// A JPEG is decoded at 1/2, 1/4 or 1/8 of its size when that brings it to
// kMaxCarrierSide, so a photo of any size costs little; a PNG cannot be, and
// beyond this many pixels (a 48-megapixel photo) it is refused.
inline constexpr std::uint32_t kMaxCarrierSourceSide = 65500;
inline constexpr std::uint64_t kMaxCarrierSourcePixels = 48ull * 1000 * 1000;

struct CarrierImage
{
    std::vector<unsigned char> rgba; // 8-bit RGBA, row by row
    unsigned width = 0;
    unsigned height = 0;
};

// Whether this build reads JPEG files (the Windows build reads PNG only).
bool CanReadJpeg();

// Decodes a PNG or JPEG and scales it to fit kMaxCarrierSide. False with
// `error` (a sentence to show) for any other file, a damaged one, or one past
// the bounds above.
bool DecodeCarrierImage(std::string_view bytes, CarrierImage& image, std::string& error);

// The costume picture of `record` on the image in `imageBytes`: its pixels,
// then the three texts, the thumbnail text being `thumbnailBase64` (the
// record's own, so that reading the picture back gives the record's text
// unchanged). False with `error` to show; throws as EncodeCostumePicture does
// for a record it cannot write.
bool BuildCostumePictureOnImage(std::string_view imageBytes, std::string_view thumbnailBase64,
                                const nlohmann::json& record, std::string& picture, std::string& error);
