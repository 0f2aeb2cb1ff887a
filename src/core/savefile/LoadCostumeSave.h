#pragma once

// Loading a save file without anyone to ask: read, parse, the refusal checks
// and the decoding the editor applies when it opens a file, with the reason
// returned instead of shown.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FileStamp.h"
#include "core/savefile/CostumeSaveData.h"

struct LoadedCostumeSave
{
    CostumeSaveData data;
    // The slot names in the dictionary's order.
    std::vector<std::string> slotNames;
    // The file as it was read.
    FileStamp stamp;
};

// The file at `path` decoded whole, or nothing with `why` set to a readable
// reason (cut to kMessageLength).
std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, std::string& why);
