/*
 * Makes, sweeps and writes the temporary files on POSIX systems. A TemporaryFile is created
 * exclusively under a random name and holds an flock through a second descriptor. Close ends the
 * written descriptor, and Keep lets the name and the lock go once the file has been renamed;
 * otherwise the destructor unlinks it. The sweeps list the folder and look only at our names that
 * are regular files. They unlink those that IsAbandoned finds old and unlocked, so a live writer's
 * lock keeps its file.
 */
#include "core/files/TemporaryFile.h"

#include <cerrno>
#include <random>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/SystemPrimitives.h"

namespace fs = std::filesystem;

namespace {
// Whether the file open as `fd` is still the regular file `expected` describes,
// of this user, untouched for `olderThan`, and nobody holds its lock.
bool IsAbandoned(int fd, const struct stat& expected, std::chrono::seconds olderThan)
{
    struct stat info;
    // Compared with the listing's fstatat: a different file put at the name before the openat is
    // left alone.
    if (::fstat(fd, &info) != 0 || info.st_dev != expected.st_dev || info.st_ino != expected.st_ino)
        return false;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Age in whole seconds of modification time; with the default ten minutes, a file written 599
    // seconds ago stays.
    if (now.tv_sec - info.st_mtim.tv_sec < olderThan.count())
        return false;
    // Non-blocking, so a live writer's lock fails this at once; on success the lock stays held on
    // `fd` until the caller closes it.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// The sweep of RemoveStaleTemporaries over the names `ours` accepts.
template <class Ours>
int RemoveStale(int folderFd, const Ours& ours, std::chrono::seconds olderThan)
{
    // A descriptor of its own for the listing, since closedir closes it; `folderFd` may be O_PATH
    // and is left open.
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return 0;
    DIR* folder = ::fdopendir(listFd);
    if (!folder) {
        ::close(listFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (!ours(std::string_view(entry->d_name)))
            continue;
        struct stat info;
        // Links and anything but a regular file are skipped before any open.
        if (::fstatat(listFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Opened without following a link and without blocking, then checked
        // to be the same file; its lock is held until it is gone.
        const int fd = ::openat(listFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The name is unlinked while this lock is held; the close after it is what lets the lock
        // go.
        if (IsAbandoned(fd, info, olderThan) && ::unlinkat(listFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(folder);
    return removed;
}
} // namespace

int RemoveStaleTemporaries(int folderFd, const std::string& targetName, std::chrono::seconds olderThan)
{
    return RemoveStale(
        folderFd, [&](std::string_view entry) { return IsTemporaryNameOf(entry, targetName); }, olderThan);
}

int RemoveStaleTemporaries(int folderFd, const std::vector<std::string>& targetNames, std::chrono::seconds olderThan)
{
    // The set holds views into `targetNames`, which therefore must outlive the sweep.
    const std::unordered_set<std::string_view> names(targetNames.begin(), targetNames.end());
    return RemoveStale(
        folderFd, [&](std::string_view entry) { return names.count(TemporaryTargetOf(entry)) > 0; }, olderThan);
}

TemporaryFile::TemporaryFile(int folderFd, const fs::path& folder, const std::string& targetName)
    : m_folderFd(folderFd), m_folder(folder)
{
    std::random_device random;
    // Up to 100 random names are tried; only a name already taken leads to another try, and any
    // other error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_name = TemporaryNameFor(targetName, random());
        // O_EXCL with O_NOFOLLOW: a file or a link already at the name fails with EEXIST instead
        // of being opened.
        m_fd = ::openat(folderFd, m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_error = errno;
        // An empty name tells the destructor there is nothing to unlink.
        m_name.clear();
        return;
    }
    // The lock lives on a second descriptor of the same open file, so the
    // one written through can be closed (and its error seen) before the rename.
    m_lockFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (m_lockFd >= 0)
        ::flock(m_lockFd, LOCK_EX | LOCK_NB);
}

TemporaryFile::~TemporaryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // The name goes before the lock is released, so no sweep finds this file unlocked while it
    // still has the name.
    if (!m_kept && !m_name.empty())
        ::unlinkat(m_folderFd, m_name.c_str(), 0);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool TemporaryFile::Close()
{
    const int fd = m_fd;
    // Cleared before the close, so the destructor never closes it a second time, whatever close
    // reports.
    m_fd = -1;
    return ::close(fd) == 0;
}

void TemporaryFile::Keep()
{
    m_kept = true;
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

bool WriteAll(int fd, std::string_view bytes, int& error)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // An interrupted write is simply retried.
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        // A write of zero bytes without an error would repeat forever; it is reported as EIO.
        if (n == 0) {
            error = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

unsigned NewFileMode()
{
    // The umask is read by setting it and is put back at once; a umask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool FlushFolder(int folderFd, int& error)
{
    // Flushed through a fresh read-only descriptor, since `folderFd` may be O_PATH.
    const int dirFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        error = errno;
        if (dirFd >= 0)
            ::close(dirFd);
        return false;
    }
    ::close(dirFd);
    return true;
}
