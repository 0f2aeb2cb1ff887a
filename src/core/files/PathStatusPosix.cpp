/*
 * Posix answers for PathStatus: the status comes from stat alone and the listing from opendir and
 * readdir, so neither reads a file's contents.
 */
#include "core/files/PathStatus.h"

#include <dirent.h>
#include <sys/stat.h>

bool StatusWithoutReading(const std::filesystem::path& path, PathStatus& status)
{
    // stat, never open: a pipe or a device is passed over without a read
    // that could block.
    struct stat info;
    // stat follows links, so a dangling link counts as nothing there and gives false.
    if (::stat(path.c_str(), &info) != 0)
        return false;
    status.regularFile = S_ISREG(info.st_mode);
    status.folder = S_ISDIR(info.st_mode);
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.file = static_cast<std::uint64_t>(info.st_ino);
    // Seconds and nanoseconds are joined into one count: 2 s and 500 ns give 2000000500.
    status.modifiedNanoseconds =
        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + std::int64_t(info.st_mtim.tv_nsec);
    return true;
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder, std::size_t maxNames)
{
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return names;
    // readdir gives the entries in the file system's own order, without sorting.
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names.push_back(name);
        // Reading stops as soon as the count reaches the cap, and later entries are left unread.
        if (names.size() >= maxNames)
            break;
    }
    ::closedir(listing);
    return names;
}
