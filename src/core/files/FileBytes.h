#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/files/FileStamp.h"

// Larger save files are refused before a byte is read: the editor holds a few
// copies of the text while loading, and no real save comes near this.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// Spare capacity ReadFileBytes leaves after the text, so that a parser that
// reads a little past the end (the JSON front end) parses it where it lies
// instead of copying it.
inline constexpr std::size_t kReadSpareBytes = 64;

// Reads a whole regular file into memory with one buffer sized from the file.
// Never blocks: a pipe, a device (a link to /dev/zero, say) or a folder is
// refused without reading, and so is a file larger than maxBytes. On failure
// returns false and, when `why` is given, sets it to a readable reason that
// names the path (and the size, for a file that is too large).
// With `stamp`, also stamps the file as it was read: the same stamp
// TakeFileStamp gives for these bytes, without reading the file twice. A
// regular file that could not be read whole gets an unreadable content hash;
// anything else no stamp.
// With `deadline`, reading gives up (false, with `passed` set) once its time
// has come, checked between blocks: a file far slower to read than a save
// should be is left, not waited for.
struct ReadDeadline
{
    std::chrono::steady_clock::time_point at;
    bool passed = false;
};
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string* why = nullptr,
                   std::uint64_t maxBytes = kMaxFileBytes, FileStamp* stamp = nullptr,
                   ReadDeadline* deadline = nullptr);

// At most the first `count` bytes of a regular file, read without blocking
// and whatever the file's size: enough to tell what it cannot be. False,
// with `why` set, when it cannot be read.
bool ReadFileStart(const std::filesystem::path& path, std::size_t count, std::string& bytes, std::string* why = nullptr);

// "1.5 GiB", "12.0 MiB", "512 bytes": a size for messages.
std::string ReadableSize(std::uint64_t bytes);
