#pragma once

// What the command-line tool tells about one slot: the values a person looks
// for, and every reason the editor would fail to show the slot. Looking never
// changes the record: the characterKind rule is applied to a copy.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Thumbnails larger than this on a side are refused before anything is decoded:
// the game's are 200 x 320, and a hostile header may claim a million pixels a side.
inline constexpr std::uint32_t kMaxThumbnailSide = 4096;

struct PngSize
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Width and height from the IHDR chunk (bytes 16-23) of a PNG file, or nothing
// when the bytes do not start with the PNG signature and an IHDR chunk.
std::optional<PngSize> ReadPngSize(const std::string& png);

// A thumbnail text turned into the PNG file it carries, or why it cannot be one.
struct ThumbnailBytes
{
    std::string png;                // the decoded file when problem is empty
    std::optional<PngSize> size;    // from the header, when there is one
    std::string problem;            // "none", "not Base64", "not a PNG", ...
};
// Checks the Base64 text and the PNG header, not the picture data.
ThumbnailBytes ThumbnailFromRecord(const nlohmann::json& record);

// The picture of a thumbnail as 8-bit RGBA, or why it cannot be decoded.
struct ThumbnailPixels
{
    std::vector<unsigned char> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string problem; // empty on success
};
ThumbnailPixels DecodeThumbnailPixels(const std::string& png);

struct SlotSummary
{
    std::string name;
    // The costume's characterKind with the rule applied; nothing when the
    // record or its costumeParameter cannot hold one.
    std::optional<nlohmann::json> characterKind;
    std::optional<bool> allowR15Mode;
    std::optional<PngSize> thumbnailSize;
    // Why the thumbnail cannot be shown ("none" when the record has none);
    // empty when it can.
    std::string thumbnailProblem;
    // Why the editor would fail to show the slot, one short sentence each.
    std::vector<std::string> problems;
};

// decodePicture: also decode the thumbnail's picture data, not just its header;
// with `pixels`, the decoded picture is handed out there instead of dropped.
SlotSummary SummariseSlot(const std::string& name, const nlohmann::json& record, bool decodePicture,
                          ThumbnailPixels* pixels = nullptr);

// The JSON type name of a value, as the JSON library's errors say it.
std::string TypeName(const nlohmann::json& value);
