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
// and a regular file is at the target, that file is first copied beside its
// safety copy under a temporary name; a failed copy stops the save before
// the target is touched. The copy takes the safety copy's place only once
// the target has been replaced, and only when it holds the very bytes
// replaced (size, time and content): a file another program wrote while it
// was copied, or after, is copied again. A save that replaced nothing
// (failed, refused, or declined by `options.beforeReplace`) leaves the
// safety copy already there exactly as it was, and copies again next time.
// `safetyCopyMade` becomes true once this opened file needs no further copy:
// the target was replaced after its copy was made, or written where no file
// was before. A file the folder will not let this save replace (see
// ReplaceRefusal) is not copied at all.
SafeWriteResult SaveWithSafetyCopy(const std::filesystem::path& target, std::string_view text,
                                   bool& safetyCopyMade, const SafeWriteOptions& options = {});
