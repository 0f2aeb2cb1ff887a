/*
 * Decides, from the Windows attributes alone, whether a path holds something other than a folder.
 */
#include "core/files/SystemPrimitives.h"
#include "core/files/WindowsCalls.h"

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    // A missing or unreadable entry counts as no file; any entry that is not a folder counts as
    // one.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
