#pragma once

// Of the saves the search found, the newest one that loads: a newer save that
// is broken (cut short while the game wrote it, say) must neither stop the
// start nor go unmentioned.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/locate/SaveSearch.h"
#include "core/savefile/LoadCostumeSave.h"

// At most this many saves are read in full before giving up: each may be as
// large as the editor takes.
inline constexpr std::size_t kMaxSaveLoads = 8;

// The search reads saves for at most this long in all: one far slower to read
// than any save (a huge file on a slow or hung drive) is skipped, not waited
// for. Each save may take half of what is left, the last one tried all of it,
// so that an older save still gets its turn.
inline constexpr std::chrono::milliseconds kSaveSearchReadTime{4000};

// How many bytes of a save are looked at before it is read whole: a file
// that does not begin as a save does is passed over at once.
inline constexpr std::size_t kSaveStartBytes = 4096;

struct SaveChoice
{
    std::size_t found = 0;
    // The newest save that loads, and where it is; nothing when none did.
    std::optional<LoadedCostumeSave> loaded;
    std::filesystem::path opened;
    // The saves newer than the opened one (all of them, when none loaded)
    // that could not be read, and the newest of these with its reason.
    std::size_t unreadable = 0;
    std::filesystem::path newestUnreadable;
    std::string why;
    // The newest of these was skipped as too slow to read.
    bool newestTooSlow = false;
};

// Tries the saves newest first (as FindSaveFiles orders them), reading for at
// most `readTime` in all.
SaveChoice LoadNewestSave(const std::vector<FoundSave>& saves,
                          std::chrono::milliseconds readTime = kSaveSearchReadTime);

// The status line's words for a choice: a save that could not be read by
// where it is (which Steam or Wine prefix, which user), home as "~", and
// outside text cut to a readable length.
std::string DescribeSaveChoice(const SaveChoice& choice, const HomeEnvironment& environment);
