#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

// One costume save file held in memory. The slot order is not kept here: the
// list box that indexes the document is the only record of it.
struct CostumeSaveData
{
    std::uint32_t saveFileVersion = 0;
    // Slot name -> costume record, or null when the file has no slots.
    nlohmann::json dictionary;
};
