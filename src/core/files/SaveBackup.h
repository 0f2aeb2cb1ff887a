#pragma once

// The safety copy of a player's file: on the first save after the file was
// opened, the file as it was is copied beside itself under its name with
// ".bak" added, so that the copy always holds the file from before this
// editing session.

#include <filesystem>
#include <string_view>

#include "core/files/SafeFileWrite.h"

// Where the safety copy of the file at `target` goes: beside the file itself
// (beside the file a symbolic link points to), its name with ".bak" added.
std::filesystem::path SafetyCopyPath(const std::filesystem::path& target);

// Replaces the file at `target` with `text`. While `safetyCopyMade` is false
// and a regular file is at the target, that file is first copied to its
// safety copy; a failed copy stops the save before the target is touched.
// `safetyCopyMade` becomes true once this opened file needs no further copy:
// the target was replaced after its copy was made, or written where no file
// was before. A save that replaced nothing (failed, or declined by
// `options.beforeReplace`) copies again next time, so the copy holds what the
// first replacing save replaced: after the game wrote the file since it was
// opened, the game's version. Such a save removes the copy it made where no
// copy was before, and one the folder will not let replace the file (see
// ReplaceRefusal) makes none.
SafeWriteResult SaveWithSafetyCopy(const std::filesystem::path& target, std::string_view text,
                                   bool& safetyCopyMade, const SafeWriteOptions& options = {});
