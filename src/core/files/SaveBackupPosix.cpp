/*
 * Tells whether a regular file is at a path, following links to what they name.
 */
#include <sys/stat.h>

#include "core/files/SystemPrimitives.h"

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
