#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "core/files/SystemPrimitives.h"

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsPathAbsent(const fs::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

void RemoveIfStillMade(const fs::path& copy, const FileStamp& made)
{
    struct stat info;
    if (::lstat(copy.c_str(), &info) == 0 && S_ISREG(info.st_mode) && StampFromStatus(info).inode == made.inode &&
        StampFromStatus(info).device == made.device)
        ::unlink(copy.c_str());
}
