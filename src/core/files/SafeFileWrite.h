#pragma once

// Writing a player's file without ever leaving a broken one: the new bytes go
// to a temporary file beside the target, which is flushed to disk and then
// renamed over it. A crash or a full disk leaves either the old file or the new.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/files/FileStamp.h"

struct SafeWriteResult
{
    bool ok = false;
    // True once the new file has replaced the target (even if the folder
    // could not be flushed afterwards).
    bool replaced = false;
    // The system's reason when !ok, for example "No space left on device".
    std::string error;
    // The check before the rename declined: nothing was replaced, and there
    // is no error to report.
    bool cancelled = false;
    // No file may be created in the target's folder, so no write there can
    // succeed; `error` says so in plain words.
    bool folderRefused = false;
    // Once replaced: the written file as it is on disk, taken from the bytes
    // written and the temporary file's own status just before the rename,
    // never read back from the path (where another program may already have
    // written again). The content hash is known only for WriteFileSafely.
    FileStamp stamp;
    // What to tell after a save that went through: when the replaced file's
    // owner or group could not be kept, who owns the new file now and who
    // owned the old one; when its safety copy could not be put in place, why.
    std::string ownerNotice;
};

struct SafeWriteOptions
{
    // Called once the new file is complete and on disk, right before it is
    // put in place; false leaves the target as it is and the result
    // `cancelled`. This is where a caller asks, as late as can be, whether the
    // file at the path may be replaced (and asks the user when it changed).
    std::function<bool()> beforeReplace;
    // The last word, without asking anyone: called with the stamp of the very
    // file that the new one has just taken the place of, read from that file
    // (a rename by another program a moment before is seen). False puts that
    // file back at the path and calls `askAgain`. A path with nothing there
    // gives a stamp that is not `present`.
    std::function<bool(const FileStamp& replaced)> mayReplace;
    // After `mayReplace` said no and the file is back in place: true to try
    // again (the user agreed to replace the version there now), false (or no
    // `askAgain`) to leave it and end `cancelled`.
    std::function<bool()> askAgain;
};

// Replaces the file at `target` with `bytes`. A symbolic link is followed: the
// file it points to is replaced and the link stays. A new file gets mode 0666
// less the umask; a replaced one keeps its mode, and its owner and group where
// this process may set them (`ownerNotice` tells when not). On any failure
// before the rename the temporary file is removed and the target is
// untouched. With `mayReplace`, the new file and the old one trade places in
// one step of the kernel (on Linux; elsewhere the old file is stamped through
// a descriptor and the rename follows a check that the path still names that
// same, unchanged file), so what is checked is what was replaced. Leftover
// temporary files of the same target that a killed save left behind are
// removed first (see TemporaryFile.h).
SafeWriteResult WriteFileSafely(const std::filesystem::path& target, std::string_view bytes,
                                const SafeWriteOptions& options = {});

// Where the file that a path names really lives (symbolic links followed);
// the path itself when it names nothing yet.
std::filesystem::path ResolveTarget(const std::filesystem::path& target);

// Why the file at `target` (links followed) cannot be replaced by a rename
// even though this user may write it, or empty when nothing is known to stop
// it: in a folder with the sticky bit (like /tmp) only the file's owner, the
// folder's owner or an administrator may replace a file.
std::string ReplaceRefusal(const std::filesystem::path& target);
