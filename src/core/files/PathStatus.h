#pragma once

// What a path names, learnt without reading it: for searches that pass over
// many places and must never block on a pipe or a device found there.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct PathStatus
{
    bool regularFile = false;
    bool folder = false;
    // Which file it is: two paths to one file give the same pair.
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    // Last modification, in nanoseconds since the epoch.
    std::int64_t modifiedNanoseconds = 0;
};

// The status of what `path` names, links followed, without opening it for
// reading. False when nothing is there or it cannot be asked.
bool StatusWithoutReading(const std::filesystem::path& path, PathStatus& status);

// The names in the folder `folder` ("." and ".." left out), at most
// `maxNames` of them, in the file system's order; empty when it cannot be
// listed.
std::vector<std::string> FolderNames(const std::filesystem::path& folder, std::size_t maxNames);
