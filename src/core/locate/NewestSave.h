#pragma once

// Of the saves the search found, the newest one that loads: a newer save that
// is broken (cut short while the game wrote it, say) must neither stop the
// start nor go unmentioned.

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
};

// Tries the saves newest first (as FindSaveFiles orders them).
SaveChoice LoadNewestSave(const std::vector<FoundSave>& saves);

// The status line's words for a choice: a save that could not be read by
// where it is (which Steam or Wine prefix, which user), home as "~", and
// outside text cut to a readable length.
std::string DescribeSaveChoice(const SaveChoice& choice, const HomeEnvironment& environment);
