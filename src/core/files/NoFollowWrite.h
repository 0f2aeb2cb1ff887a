#pragma once

// Writing a file into a folder that others may have prepared: the name is
// never followed as a link, so a link planted there (pointing anywhere, or
// nowhere) can neither redirect the write nor make it replace a file
// elsewhere. Used where a program creates files in a folder the user named,
// not the file itself (costume-tool's pictures).

#include <filesystem>
#include <string_view>

#include "core/files/SafeFileWrite.h"

enum class AtName
{
    // Anything already at the name (a file, a folder, a link) stops the
    // write; nothing is replaced. Checked atomically when the file is put in
    // place, so something planted after an earlier check is not replaced either.
    CreateOnly,
    // What is at the name is replaced itself: a link by the new file, its
    // target left alone. A folder is refused.
    ReplaceEntry,
};

// Writes `bytes` to a temporary file in the folder of `path` (the folder part
// is followed as named), flushes it and puts it at the name. The new file gets
// mode 0666 less the umask. `options.beforeReplace` runs right before the
// file is put in place. On failure nothing is left behind and `error` says
// why ("File exists" for CreateOnly when the name is taken).
SafeWriteResult WriteFileAtName(const std::filesystem::path& path, std::string_view bytes, AtName mode,
                                const SafeWriteOptions& options = {});
