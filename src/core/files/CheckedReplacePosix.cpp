#include "core/files/CheckedReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "core/files/FileDescriptor.h"

namespace {

// A game that writes without pause, and a user who says yes each time, still
// end somewhere.
constexpr int kMaxRounds = 100;

const char* const kChangedMeanwhile =
    "The file was changed on disk again while it was being saved; it was left as the other program wrote it "
    "and nothing was saved";

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The same file, and nothing has written to it or changed its status.
bool Untouched(const struct stat& a, const struct stat& b)
{
    return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool Unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

enum class Entry
{
    Missing,
    Regular,
    Folder,
    Other, // a link, a FIFO...: nothing a save holds
};

// What is at `name` now, stamped from the file itself (never through a link,
// never blocking). A regular file read whole gets its stamp, and `still`
// tells whether it changed while it was read.
Entry LookAt(int folderFd, const std::string& name, FileStamp& stamp, bool& still)
{
    stamp = FileStamp{};
    still = true;
    const FileDescriptor fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat before {};
    if (fd.Get() < 0) {
        if (errno == ENOENT)
            return Entry::Missing;
        // Not readable by this user: size, time and identity still tell.
        if (::fstatat(folderFd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Entry::Missing : Entry::Other;
        if (S_ISDIR(before.st_mode))
            return Entry::Folder;
        if (!S_ISREG(before.st_mode))
            return Entry::Other;
        stamp = StampFromStatus(before);
        stamp.contentHash = ContentHash::kUnreadable;
        return Entry::Regular;
    }
    if (::fstat(fd.Get(), &before) != 0)
        return Entry::Other;
    if (S_ISDIR(before.st_mode))
        return Entry::Folder;
    if (!S_ISREG(before.st_mode))
        return Entry::Other;
    stamp = TakeFileStampOfOpenFile(fd.Get());
    // Checked once more as late as can be: a write into the old file by a
    // program that still has it open shows in its status.
    struct stat after {}, now {};
    still = ::fstat(fd.Get(), &after) == 0 && Untouched(before, after) &&
            ::fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && Untouched(after, now);
    return Entry::Regular;
}

bool MayGo(const SafeWriteOptions& options, Entry entry, const FileStamp& stamp, bool still)
{
    return entry != Entry::Folder && still && options.mayReplace(entry == Entry::Regular ? stamp : FileStamp{});
}

// The old file is at `temporaryName` and ours (or whatever another program
// put there since) at `name`: trade them back. True when the folder is as it
// was before the exchange.
bool TradeBack(int folderFd, const std::string& temporaryName, const std::string& name, const struct stat& ours,
               std::string& error)
{
    if (::renameat2(folderFd, temporaryName.c_str(), folderFd, name.c_str(), RENAME_EXCHANGE) != 0) {
        // The name was taken away meanwhile: the old file goes back to it.
        ::renameat2(folderFd, temporaryName.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE);
        error = kChangedMeanwhile;
        return false;
    }
    struct stat back {};
    if (::fstatat(folderFd, temporaryName.c_str(), &back, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(back, ours))
        return true;
    // Another program put a newer file at the name while the old one was
    // out; the newer one goes back in place of the older.
    ::renameat(folderFd, temporaryName.c_str(), folderFd, name.c_str());
    error = kChangedMeanwhile;
    return false;
}

std::string SystemError(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

enum class Round
{
    Replaced,
    Refused,
    Failed,
};

// Nothing at the name: nothing to lose, so the file goes there, unless
// something appeared meanwhile.
Round PlaceWhereNothingIs(int folderFd, const std::string& temporaryName, const std::string& name,
                          std::string& error)
{
    if (::renameat2(folderFd, temporaryName.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0)
        return Round::Replaced;
    if (errno == EEXIST)
        return Round::Refused;
    if (Unsupported(errno)) {
        if (::linkat(folderFd, temporaryName.c_str(), folderFd, name.c_str(), 0) == 0) {
            ::unlinkat(folderFd, temporaryName.c_str(), 0);
            return Round::Replaced;
        }
        if (errno == EEXIST)
            return Round::Refused;
    }
    error = SystemError("Cannot replace the file", errno);
    return Round::Failed;
}

// Without an exchange: stamp the file at the name, then rename over it only
// while the name still holds that same file, untouched. What is left open is
// the moment between that last look and the rename.
Round ReplaceAfterLooking(int folderFd, const std::string& temporaryName, const std::string& name,
                          const SafeWriteOptions& options, std::string& error)
{
    FileStamp stamp;
    bool still = true;
    const Entry entry = LookAt(folderFd, name, stamp, still);
    if (entry == Entry::Folder) {
        error = SystemError("Cannot replace the file", EISDIR);
        return Round::Failed;
    }
    if (!MayGo(options, entry, stamp, still))
        return Round::Refused;
    if (entry == Entry::Missing)
        return PlaceWhereNothingIs(folderFd, temporaryName, name, error);
    if (::renameat(folderFd, temporaryName.c_str(), folderFd, name.c_str()) != 0) {
        error = SystemError("Cannot replace the file", errno);
        return Round::Failed;
    }
    return Round::Replaced;
}

Round ExchangeAndLook(int folderFd, const std::string& temporaryName, const std::string& name,
                      const struct stat& ours, const SafeWriteOptions& options, std::string& error)
{
    if (::renameat2(folderFd, temporaryName.c_str(), folderFd, name.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) {
            FileStamp nothing;
            if (!options.mayReplace(nothing))
                return Round::Refused;
            return PlaceWhereNothingIs(folderFd, temporaryName, name, error);
        }
        if (Unsupported(errno))
            return ReplaceAfterLooking(folderFd, temporaryName, name, options, error);
        error = SystemError("Cannot replace the file", errno);
        return Round::Failed;
    }
    // The new file is in place; what it replaced is under the temporary name.
    FileStamp stamp;
    bool still = true;
    const Entry entry = LookAt(folderFd, temporaryName, stamp, still);
    if (MayGo(options, entry, stamp, still)) {
        ::unlinkat(folderFd, temporaryName.c_str(), 0);
        return Round::Replaced;
    }
    if (!TradeBack(folderFd, temporaryName, name, ours, error))
        return Round::Failed;
    if (entry == Entry::Folder) {
        error = SystemError("Cannot replace the file", EISDIR);
        return Round::Failed;
    }
    return Round::Refused;
}

} // namespace

ReplaceOutcome ReplaceChecked(int folderFd, const std::string& temporaryName, const std::string& name,
                              const struct stat& ours, const SafeWriteOptions& options, std::string& error)
{
    if (!options.mayReplace) {
        if (::renameat(folderFd, temporaryName.c_str(), folderFd, name.c_str()) == 0)
            return ReplaceOutcome::Replaced;
        error = SystemError("Cannot replace the file", errno);
        return ReplaceOutcome::Failed;
    }
    for (int round = 0; round < kMaxRounds; ++round) {
        switch (ExchangeAndLook(folderFd, temporaryName, name, ours, options, error)) {
        case Round::Replaced:
            return ReplaceOutcome::Replaced;
        case Round::Failed:
            return ReplaceOutcome::Failed;
        case Round::Refused:
            if (!options.askAgain || !options.askAgain())
                return ReplaceOutcome::Cancelled;
            break;
        }
    }
    error = "The file kept changing on disk while it was being saved; it was left as it is";
    return ReplaceOutcome::Failed;
}
