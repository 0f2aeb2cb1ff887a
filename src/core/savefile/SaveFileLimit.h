#pragma once

// The largest save file the programs open, and so the largest any of them
// writes: a save past it could not be opened again, by the editor or by
// costume-tool. Loading refuses a larger file before reading a byte of it;
// every change that makes the file larger checks the size it would reach
// first, and every save checks its text before anything is written.

#include <cstdint>
#include <string>

#include "core/files/FileBytes.h"

// The limit in force: kMaxFileBytes unless a test lowered it.
std::uint64_t SaveFileLimit();

// Sets the limit for this process, 0 for the usual one. For tests, which try
// what happens at the limit with a few kilobytes instead of gigabytes.
void SetSaveFileLimitForTests(std::uint64_t bytes);

// Why a save file of `size` bytes cannot be, in one sentence naming both
// sizes: "The save file would reach ..., more than the ... that can be
// opened again."
std::string SaveTooLargeText(std::uint64_t size);
