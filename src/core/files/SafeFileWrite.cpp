#include "core/files/SafeFileWrite.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileDescriptor.h"

namespace fs = std::filesystem;

namespace {
std::string SystemError(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view bytes, int& error)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies everything `in` holds from its current offset; the kernel moves the
// bytes where it can, plain reads and writes do the rest.
bool CopyAll(int in, int out, int& error)
{
    bool kernelCopy = true;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernelCopy = false;
                continue;
            }
        } else {
            n = ::read(in, buffer, sizeof buffer);
            if (n > 0 && !WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n)), error))
                return false;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0)
            return true;
    }
}

// A new, exclusive temporary file in the target's folder.
int CreateTemporary(const fs::path& folder, const std::string& base, fs::path& temporary)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / ("." + base + "." + std::to_string(random()) + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The common path of every replacement: `fill` writes the new content into
// the temporary file; the rest makes it durable and puts it in place.
// `modeRequired`: a replaced file must keep its mode; a new file gets it where
// the file system can store it.
SafeWriteResult ReplaceSafely(const fs::path& real, mode_t mode, bool modeRequired,
                              const std::function<bool(int fd, int& error, const char*& step)>& fill)
{
    SafeWriteResult result;
    if (real.filename().empty()) {
        result.error = "No file name to save to";
        return result;
    }
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");

    fs::path temporary;
    const int fd = CreateTemporary(folder, real.filename().string(), temporary);
    if (fd < 0) {
        result.error = SystemError("Cannot create a file in the folder", errno);
        return result;
    }

    int error = 0;
    const char* step = nullptr;
    if (!fill(fd, error, step))
        step = step ? step : "Cannot write the file";
    else if (::fchmod(fd, mode) != 0 && modeRequired)
        error = errno, step = "Cannot set the file's permissions";
    else if (::fsync(fd) != 0)
        error = errno, step = "Cannot flush the file to disk";
    if (::close(fd) != 0 && !step)
        error = errno, step = "Cannot close the file";
    if (!step && ::rename(temporary.c_str(), real.c_str()) != 0)
        error = errno, step = "Cannot replace the file";
    if (step) {
        ::unlink(temporary.c_str());
        result.error = SystemError(step, error);
        return result;
    }
    result.replaced = true;

    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        const int dirError = errno;
        if (dirFd >= 0)
            ::close(dirFd);
        result.error = SystemError("The file was replaced, but the folder could not be flushed to disk, so "
                                   "the new file may not be on disk yet",
                                   dirError);
        return result;
    }
    ::close(dirFd);
    result.ok = true;
    return result;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

fs::path ResolveTarget(const fs::path& target)
{
    std::error_code ec;
    fs::path resolved = target;
    // Follow a chain of links by hand, so a link to a file not yet made still
    // names where the file will be.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(resolved, ec)); ++hops) {
        const fs::path next = fs::read_symlink(resolved, ec);
        if (ec)
            break;
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    return resolved;
}

SafeWriteResult WriteFileSafely(const fs::path& target, std::string_view bytes)
{
    const fs::path real = ResolveTarget(target);
    mode_t mode = NewFileMode();
    bool keepMode = false;
    struct stat existing;
    if (::stat(real.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            SafeWriteResult result;
            result.error = "Not a regular file: " + real.string();
            return result;
        }
        mode = existing.st_mode & 07777;
        keepMode = true;
    }
    return ReplaceSafely(real, mode, keepMode,
                         [bytes](int fd, int& error, const char*&) { return WriteAll(fd, bytes, error); });
}

SafeWriteResult CopyFileSafely(const fs::path& source, const fs::path& destination)
{
    SafeWriteResult result;
    const FileDescriptor file(OpenForReadingWithoutBlocking(source));
    const int in = file.Get();
    struct stat info;
    if (in < 0 || ::fstat(in, &info) != 0) {
        result.error = SystemError("Cannot read the file to copy", errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = "Not a regular file: " + source.string();
        return result;
    }
    struct stat existing;
    if (::lstat(destination.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        result.error = SystemError(("Cannot replace " + destination.string()).c_str(), EISDIR);
        return result;
    }
    return ReplaceSafely(destination, info.st_mode & 07777, false, [in](int fd, int& error, const char*& step) {
        if (CopyAll(in, fd, error))
            return true;
        step = "Cannot copy the file";
        return false;
    });
}
