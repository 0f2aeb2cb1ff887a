/*
 * Answers questions about paths with status calls only. Both LookAt functions go through fstatat,
 * one relative to the working folder and one to a held folder descriptor. FromStatus turns the
 * result into PathFacts with the same fields a file stamp uses. OpenFolder owns its descriptor for
 * its lifetime.
 */
#include "core/files/FolderLookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileStamp.h"

namespace {

PathFacts FromStatus(const struct stat& info)
{
    // Size, time and identity as a file's stamp reads them.
    const FileStamp stamp = StampFromStatus(info);
    PathFacts facts;
    facts.kind = S_ISREG(info.st_mode)   ? PathFacts::Kind::Regular
                 : S_ISDIR(info.st_mode) ? PathFacts::Kind::Folder
                                         : PathFacts::Kind::Other;
    facts.size = stamp.size;
    facts.modifiedNanoseconds = stamp.modifiedNanoseconds;
    facts.device = stamp.device;
    facts.inode = stamp.inode;
    return facts;
}

PathFacts LookAtFrom(int folder, const char* path)
{
    struct stat info;
    // Flags of zero make fstatat follow symbolic links. Any failure, a missing path included,
    // gives default facts of kind Missing.
    if (::fstatat(folder, path, &info, 0) != 0)
        return {};
    return FromStatus(info);
}

} // namespace

PathFacts LookAt(const std::filesystem::path& path)
{
    return LookAtFrom(AT_FDCWD, path.c_str());
}

bool MayRead(const std::filesystem::path& path)
{
    // AT_EACCESS checks with the effective user and group, not the real ones.
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

OpenFolder::OpenFolder(const std::filesystem::path& path)
    : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC))
{
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PathFacts OpenFolder::Facts() const
{
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return {};
    return FromStatus(info);
}

std::vector<std::string> OpenFolder::FolderNames(std::size_t maxNames) const
{
    std::vector<std::string> names;
    if (m_fd < 0)
        return names;
    // A listing of its own: the held descriptor keeps its position untouched.
    const int listing = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    DIR* folder = ::fdopendir(listing);
    if (!folder) {
        ::close(listing);
        return names;
    }
    while (names.size() < maxNames) {
        const dirent* entry = ::readdir(folder);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Links and entries of unknown type are kept because they may still lead to folders;
        // LookAt can tell.
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

PathFacts OpenFolder::LookAt(const std::filesystem::path& relative) const
{
    if (m_fd < 0)
        return {};
    return LookAtFrom(m_fd, relative.c_str());
}
