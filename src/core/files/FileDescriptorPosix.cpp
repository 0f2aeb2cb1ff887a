/*
 * Closes an owned descriptor, and opens files read-only, without blocking and closed on exec.
 */
#include "core/files/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int OpenForReadingWithoutBlocking(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
