#pragma once

// How long the text of a save would be, counted without writing it: what a
// change checks against the save file limit (SaveFileLimit.h) before it is
// made. The parts add up: the frame of the file, the frame of its slot list,
// and each record. Exact for every text a save can write (a string that is
// not UTF-8 cannot be saved at all).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/savefile/CostumeSaveData.h"

// The length of what a record adds to the saved text, its slot name aside.
std::uint64_t SavedRecordLength(const CostumeSaveData& data, const nlohmann::json& record);

// The length of the saved text without its records: everything around the
// slot list, and the names, braces and commas of a list of `slots` slots.
std::uint64_t SavedFrameLength(const CostumeSaveData& data, std::size_t slots);

// SerialiseSaveFileInListOrder(data, listedKeys).size(), counted.
std::uint64_t SavedTextLength(const CostumeSaveData& data, const std::vector<std::string>& listedKeys);
