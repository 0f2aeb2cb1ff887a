#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

// One costume save file held in memory. The slot order is not kept here: the
// costume document (core/document) keeps it beside the records.
struct CostumeSaveData
{
    std::uint32_t saveFileVersion = 0;
    // Slot name -> costume record, or null when the file has no slots.
    nlohmann::json dictionary;

    // What the game wrote that the editor does not read, kept so that a save
    // writes it back unchanged: the inner members other than saveFileVersion
    // and dictionary, the outer members other than keys and values (both
    // objects), and the elements of values after the first (an array).
    nlohmann::json otherInnerMembers = nlohmann::json::object();
    nlohmann::json otherOuterMembers = nlohmann::json::object();
    nlohmann::json otherValues = nlohmann::json::array();

    // The inner text the file was loaded from, kept while records read their
    // thumbnails from it (core/savefile/ThumbnailText.h), and the number that
    // tells it from every other text loaded in this run. Never changed once
    // loaded: copies of this data share it.
    std::shared_ptr<const std::string> loadedText;
    std::uint64_t loadedTextNumber = 0;
};
