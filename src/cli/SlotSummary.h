#pragma once

// What the command-line tool tells about one slot: the values a person looks
// for, and every reason the editor would fail to show the slot. Looking never
// changes the record: the characterKind rule is applied to a copy.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/picture/PngHeader.h"
#include "core/picture/ThumbnailDecoder.h"
#include "core/savefile/CostumeSaveData.h"

// A record's thumbnail as the one thumbnail decoder checks it: `why` is
// "none" or "not a string" when the record holds no text to decode. `data`
// is the save the record belongs to, which may hold the thumbnail's text.
ThumbnailCheck ThumbnailFromRecord(const CostumeSaveData& data, const nlohmann::json& record);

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
SlotSummary SummariseSlot(const CostumeSaveData& data, const std::string& name, const nlohmann::json& record,
                          bool decodePicture,
                          ThumbnailPicture* pixels = nullptr);

// The JSON type name of a value, as the JSON library's errors say it.
std::string TypeName(const nlohmann::json& value);
