#pragma once

// Writing a player's file without ever leaving a broken one: the new bytes go
// to a temporary file beside the target, which is flushed to disk and then
// renamed over it. A crash or a full disk leaves either the old file or the new.

#include <filesystem>
#include <string>
#include <string_view>

struct SafeWriteResult
{
    bool ok = false;
    // True once the new file has replaced the target (even if the folder
    // could not be flushed afterwards).
    bool replaced = false;
    // The system's reason when !ok, for example "No space left on device".
    std::string error;
};

// Replaces the file at `target` with `bytes`. A symbolic link is followed: the
// file it points to is replaced and the link stays. A new file gets mode 0666
// less the umask, a replaced one keeps its mode. On any failure before the
// rename the temporary file is removed and the target is untouched.
SafeWriteResult WriteFileSafely(const std::filesystem::path& target, std::string_view bytes);

// Copies the regular file `source` to `destination` the same way: through a
// temporary file beside the destination, renamed over it. The copy gets the
// source's mode. A symbolic link at `destination` is replaced by the copy, not
// followed, so the copy never lands anywhere but at that name.
SafeWriteResult CopyFileSafely(const std::filesystem::path& source, const std::filesystem::path& destination);

// Where the file that a path names really lives (symbolic links followed);
// the path itself when it names nothing yet.
std::filesystem::path ResolveTarget(const std::filesystem::path& target);
