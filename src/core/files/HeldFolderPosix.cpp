/*
 * Posix side of HeldFolder: Open and Create pass the descriptor from open to Opened, which closes
 * any earlier one, adopts the new one and maps errno to a Status. Occupied and Flush then work
 * relative to the held descriptor.
 */
#include "core/files/HeldFolder.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/TemporaryFile.h"

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

HeldFolder::Status HeldFolder::Opened(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    if (fd >= 0)
        return Status::Open;
    // errno from the failed open is kept for Error(); ELOOP comes from O_NOFOLLOW meeting a link
    // and counts as NotAFolder.
    m_error = errno;
    if (m_error == ENOENT)
        return Status::Missing;
    if (m_error == ENOTDIR || m_error == ELOOP)
        return Status::NotAFolder;
    return Status::Failed;
}

HeldFolder::Status HeldFolder::Open(const std::filesystem::path& path)
{
    return Opened(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

HeldFolder::Status HeldFolder::Create(const std::filesystem::path& path)
{
    // An existing entry is no error here: the open below decides whether it is a real folder.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        m_error = errno;
        return Status::Failed;
    }
    return Opened(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool HeldFolder::Occupied(const std::string& name) const
{
    struct stat info;
    // Any error other than ENOENT counts as occupied, so a name that cannot be checked is treated
    // as taken.
    return ::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

bool HeldFolder::Flush(int& error) const
{
    return FlushFolder(m_fd, error);
}
