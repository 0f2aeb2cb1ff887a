#include "core/files/SafeFileWrite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/CheckedReplace.h"
#include "core/files/FileDescriptor.h"
#include "core/files/SystemPrimitives.h"
#include "core/files/TemporaryFile.h"

namespace fs = std::filesystem;

namespace {
std::string SystemError(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

std::string UserName(uid_t uid)
{
    struct passwd entry, *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return std::string(found->pw_name).substr(0, 64);
    return std::to_string(uid);
}

std::string GroupName(gid_t gid)
{
    struct group entry, *found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return std::string(found->gr_name).substr(0, 64);
    return std::to_string(gid);
}

// Gives the new file the owner and group of `old` where this process may (an
// administrator may set both, an owner the group among its own groups).
// Returns what to tell the user when the file ends up owned otherwise.
std::string KeepOwner(int fd, const struct stat& old)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return std::string();
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid)
        return std::string();
    // Where the owner cannot be set, the group alone may be; what came of
    // both is read back below rather than from these results.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return std::string();
    return "the file now belongs to " + UserName(now.st_uid) + ":" + GroupName(now.st_gid) + " (was " +
           UserName(old.st_uid) + ":" + GroupName(old.st_gid) + ")";
}

// What the replacement keeps of the file it replaces.
struct Keeping
{
    mode_t mode = 0;
    // A replaced file must keep its mode; a new file gets it where the file
    // system can store it.
    bool modeRequired = false;
    // Whose file it is, to be kept; null for a new file.
    const struct stat* owner = nullptr;
    // Whether failing to keep the owner is worth telling.
    bool reportOwner = false;
    std::uint64_t contentHash = ContentHash::kUnreadable;
};

SafeWriteResult CannotCreateFor(int error, bool replacing)
{
    return CannotCreate(error == EACCES || error == EPERM || error == EROFS, std::strerror(error), replacing);
}

// The common path of every replacement: `fill` writes the new content into
// the temporary file; the rest makes it durable and puts it in place.
SafeWriteResult ReplaceSafely(const fs::path& real, const Keeping& keeping, const SafeWriteOptions& options,
                              const std::function<bool(int fd, int& error, const char*& step)>& fill)
{
    SafeWriteResult result;
    if (real.filename().empty()) {
        result.error = "No file name to save to";
        return result;
    }
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
    const std::string name = real.filename().string();
    const FileDescriptor folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() < 0)
        return CannotCreateFor(errno, keeping.owner != nullptr);
    RemoveStaleTemporaries(folderFd.Get(), name);

    TemporaryFile temporary(folderFd.Get(), folder, name);
    const int fd = temporary.Fd();
    if (fd < 0)
        return CannotCreateFor(temporary.Error(), keeping.owner != nullptr);

    int error = 0;
    const char* step = nullptr;
    struct stat written {};
    if (!fill(fd, error, step)) {
        step = step ? step : "Cannot write the file";
    } else {
        // The owner first: setting it may clear set-id bits that the mode then restores.
        if (keeping.owner) {
            const std::string notice = KeepOwner(fd, *keeping.owner);
            if (keeping.reportOwner)
                result.ownerNotice = notice;
        }
        if (::fchmod(fd, keeping.mode) != 0 && keeping.modeRequired)
            error = errno, step = "Cannot set the file's permissions";
        else if (::fsync(fd) != 0)
            error = errno, step = "Cannot flush the file to disk";
        else if (::fstat(fd, &written) != 0)
            error = errno, step = "Cannot read the file's status";
    }
    if (!temporary.Close() && !step)
        error = errno, step = "Cannot close the file";
    if (step) {
        result.error = SystemError(step, error);
        result.ownerNotice.clear();
        return result;
    }
    if (options.beforeReplace && !options.beforeReplace()) {
        result.cancelled = true;
        result.ownerNotice.clear();
        return result;
    }
    std::string failure;
    const ReplaceOutcome outcome = ReplaceChecked(folderFd.Get(), temporary.Name(), name, written, options, failure);
    if (outcome != ReplaceOutcome::Replaced) {
        result.cancelled = outcome == ReplaceOutcome::Cancelled;
        result.error = failure;
        result.ownerNotice.clear();
        return result;
    }
    temporary.Keep();
    result.replaced = true;
    result.stamp = StampFromStatus(written);
    result.stamp.contentHash = keeping.contentHash;

    int dirError = 0;
    if (!FlushFolder(folderFd.Get(), dirError)) {
        result.error = SystemError("The file was replaced, but the folder could not be flushed to disk, so "
                                   "the new file may not be on disk yet",
                                   dirError);
        return result;
    }
    result.ok = true;
    return result;
}
} // namespace

namespace {
// Whether this process holds CAP_FOWNER, which lets it replace anyone's file
// in a sticky folder.
bool MayActForAnyOwner()
{
    const FileDescriptor status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    char text[4096];
    const ssize_t got = status.Get() < 0 ? -1 : ::read(status.Get(), text, sizeof text - 1);
    if (got <= 0)
        return ::geteuid() == 0;
    text[got] = '\0';
    const char* line = std::strstr(text, "\nCapEff:");
    if (!line)
        return ::geteuid() == 0;
    const unsigned long long effective = std::strtoull(line + 8, nullptr, 16);
    constexpr int kCapFowner = 3;
    return (effective >> kCapFowner) & 1;
}
} // namespace

std::string ReplaceRefusal(const fs::path& target)
{
    const fs::path real = ResolveTarget(target);
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
    struct stat file, dir;
    if (::lstat(real.c_str(), &file) != 0 || ::stat(folder.c_str(), &dir) != 0)
        return std::string();
    const uid_t me = ::geteuid();
    if (!(dir.st_mode & S_ISVTX) || file.st_uid == me || dir.st_uid == me || MayActForAnyOwner())
        return std::string();
    return "The folder lets only the file's owner (" + UserName(file.st_uid) +
           ") replace it, and saving needs to replace it. The file was left unchanged.";
}

SafeWriteResult WriteFileSafely(const fs::path& target, std::string_view bytes, const SafeWriteOptions& options)
{
    const fs::path real = ResolveTarget(target);
    Keeping keeping;
    keeping.mode = NewFileMode();
    struct stat existing;
    if (::stat(real.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            SafeWriteResult result;
            result.error = "Not a regular file: " + real.string();
            return result;
        }
        if (std::string refusal = ReplaceRefusal(real); !refusal.empty()) {
            SafeWriteResult result;
            result.error = std::move(refusal);
            return result;
        }
        keeping.mode = existing.st_mode & 07777;
        keeping.modeRequired = true;
        keeping.owner = &existing;
        keeping.reportOwner = true;
    }
    // The stamp's hash of the very bytes written, in one piece, as hashing
    // the file would give it.
    ContentHash hash;
    hash.Add(bytes.data(), bytes.size());
    keeping.contentHash = hash.Value();
    return ReplaceSafely(real, keeping, options,
                         [bytes](int fd, int& error, const char*&) { return WriteAll(fd, bytes, error); });
}
