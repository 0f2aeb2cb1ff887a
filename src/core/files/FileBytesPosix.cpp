/*
 * Opens a file without blocking and accepts it only if fstat shows a regular file, keeping either
 * an error message or the measured stamp. Read retries interrupted reads, and the destructor
 * closes any descriptor that opened.
 */
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileDescriptor.h"
#include "core/files/SystemPrimitives.h"

namespace {

// The tests run in this order; a mode that matches none of them gets the generic phrase.
std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace

ReadingFile::ReadingFile(const std::filesystem::path& path, const std::string& name)
    : m_handle(OpenForReadingWithoutBlocking(path))
{
    if (m_handle < 0) {
        // errno is read at once, before another call can change it.
        m_error = "Cannot open " + name + ": " + std::strerror(errno);
        return;
    }
    struct stat info;
    if (::fstat(static_cast<int>(m_handle), &info) != 0)
        m_error = "Cannot read " + name + ": " + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        m_error = "Cannot read " + name + ": it is " + KindOf(info.st_mode) + ", not a regular file";
    else
        m_measured = StampFromStatus(info);
}

ReadingFile::~ReadingFile()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

std::int64_t ReadingFile::Read(char* into, std::size_t want, std::string& reason)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(m_handle), into, want);
        if (got >= 0)
            return got;
        // EINTR means a signal came before any data, so the read is simply tried again; a return
        // of zero is end of file.
        if (errno != EINTR) {
            reason = std::strerror(errno);
            return -1;
        }
    }
}
