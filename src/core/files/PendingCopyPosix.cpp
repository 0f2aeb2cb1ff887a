/*
 * Makes the POSIX pending copy. The constructor anchors the destination's folder with a descriptor
 * and refuses a folder at the destination name. It copies the source into a TemporaryFile there,
 * gives it the source's owner and mode, flushes it, and hashes the copy read back. Place later
 * renames that temporary over the destination through the same folder descriptor. `m_held` is set
 * only when every step succeeded, so it alone tells Place whether there is anything to put in
 * place.
 */
#include "core/files/PendingCopy.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileDescriptor.h"
#include "core/files/SafeFileWrite.h"
#include "core/files/SystemPrimitives.h"
#include "core/files/TemporaryFile.h"

namespace fs = std::filesystem;

// Keeps the folder descriptor open until Place, so the rename happens in the folder the copy was
// made in even if the path is renamed meanwhile.
struct PendingCopy::Held
{
    explicit Held(int folderFd) : folder(folderFd) {}
    FileDescriptor folder;
    std::unique_ptr<TemporaryFile> temporary;
};

namespace {
std::string SystemError(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// Copies everything `in` holds from its current offset; the kernel moves the
// bytes where it can, plain reads and writes do the rest.
bool CopyAll(int in, int out, int& error)
{
    // Starts with copy_file_range and drops to read and write for the rest of the file once the
    // kernel declines.
    bool kernelCopy = true;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n;
        if (kernelCopy) {
            // Null offsets make the call use and advance both descriptors' own offsets, so a later
            // fall back to read continues where this left off.
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            // These errors mean the kernel cannot copy between these files; the same turn is
            // retried with plain reads, and nothing has been copied by the failed call.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernelCopy = false;
                continue;
            }
        } else {
            n = ::read(in, buffer, sizeof buffer);
            if (n > 0 && !WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n)), error))
                return false;
        }
        // Either path lands here: EINTR retries the turn, and any other error ends the copy with
        // errno kept.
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

// Nothing has written to the file or changed its status between the two looks.
bool Untouched(const struct stat& a, const struct stat& b)
{
    // Comparing the change time as well as size and modification time also catches a writer that
    // restored the modification time afterwards.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}
} // namespace

PendingCopy::PendingCopy(const fs::path& source, const fs::path& destination) : m_destination(destination)
{
    // A bare name such as "notes.txt" copies into ".".
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    const std::string name = destination.filename().string();
    if (name.empty()) {
        m_error = "No file name to copy to";
        return;
    }
    // O_PATH opens the folder only as an anchor for the *at calls below; no listing or reading is
    // asked for.
    auto held = std::make_unique<Held>(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const int folderFd = held->folder.Get();
    if (folderFd < 0) {
        const int error = errno;
        const SafeWriteResult refused = CannotCreate(error == EACCES || error == EPERM, std::strerror(error), true);
        m_error = refused.error;
        m_folderRefused = refused.folderRefused;
        return;
    }
    struct stat existing;
    // AT_SYMLINK_NOFOLLOW means a link to a folder is not refused, since Place replaces the link
    // itself.
    if (::fstatat(folderFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) {
        m_error = SystemError("Cannot replace " + destination.string(), EISDIR);
        return;
    }
    const FileDescriptor file(OpenForReadingWithoutBlocking(source));
    const int in = file.Get();
    struct stat before;
    if (in < 0 || ::fstat(in, &before) != 0) {
        m_error = SystemError("Cannot read the file to copy", errno);
        return;
    }
    // Only regular files are copied.
    if (!S_ISREG(before.st_mode)) {
        m_error = "Not a regular file: " + source.string();
        return;
    }

    // Stale temporaries go before the new one is made, so the new one is never among those
    // removed.
    RemoveStaleTemporaries(folderFd, name);
    held->temporary = std::make_unique<TemporaryFile>(folderFd, folder, name);
    const int out = held->temporary->Fd();
    if (out < 0) {
        const int error = held->temporary->Error();
        const SafeWriteResult refused =
            CannotCreate(error == EACCES || error == EPERM || error == EROFS, std::strerror(error), true);
        m_error = refused.error;
        m_folderRefused = refused.folderRefused;
        return;
    }
    int error = 0;
    const char* step = nullptr;
    if (!CopyAll(in, out, error)) {
        step = "Cannot copy the file";
    } else {
        // The owner first: setting it may clear set-id bits that the mode
        // then restores. Where the owner cannot be set, the group may be.
        if (::fchown(out, before.st_uid, before.st_gid) != 0)
            (void)!::fchown(out, static_cast<uid_t>(-1), before.st_gid);
        (void)!::fchmod(out, before.st_mode & 07777);
        if (::fsync(out) != 0)
            error = errno, step = "Cannot flush the file to disk";
    }
    // A close failure is reported only when no earlier step failed, so the first error is the one
    // kept.
    if (!held->temporary->Close() && !step)
        error = errno, step = "Cannot close the file";
    if (step) {
        m_error = SystemError(step, error);
        return;
    }
    // The bytes copied, hashed as the save hashes the file it replaces.
    const FileDescriptor back(
        ::openat(folderFd, held->temporary->Name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // The copy is read back through the folder descriptor with O_NOFOLLOW, so the hash is of the
    // bytes that reached the temporary file.
    const FileStamp copied = back.Get() < 0 ? FileStamp{} : TakeFileStampOfOpenFile(back.Get());
    if (!copied.present || copied.contentHash == ContentHash::kUnreadable) {
        m_error = SystemError("Cannot read the copy back", back.Get() < 0 ? errno : EIO);
        return;
    }
    struct stat after;
    // A copy is whole only when the source is unchanged and the copy is exactly as long as the
    // source was at the start.
    m_whole = ::fstat(in, &after) == 0 && Untouched(before, after) &&
              copied.size == static_cast<std::uintmax_t>(before.st_size);
    // The stamp is the source as it was before copying, paired with the hash of the bytes actually
    // copied.
    m_copied = StampFromStatus(before);
    m_copied.contentHash = copied.contentHash;
    // Only here, after every check has passed, does the copy become placeable.
    m_held = std::move(held);
}

PendingCopy::~PendingCopy() = default;

bool PendingCopy::Place(std::string& error)
{
    // Covers both a copy that failed, reported with its own error, and a second call after a
    // successful Place.
    if (!m_held) {
        error = m_error.empty() ? "The copy was put in place already" : m_error;
        return false;
    }
    // Whatever happens below, the temporary name goes with this.
    const std::unique_ptr<Held> held = std::move(m_held);
    const int folderFd = held->folder.Get();
    const std::string name = m_destination.filename().string();
    // renameat replaces the directory entry at the name, so a link there is replaced, not
    // followed.
    if (::renameat(folderFd, held->temporary->Name().c_str(), folderFd, name.c_str()) != 0) {
        error = SystemError("Cannot replace " + m_destination.string(), errno);
        return false;
    }
    // Keep is reached only after a successful rename; on the failure path above, dropping `held`
    // takes the temporary away.
    held->temporary->Keep();
    int flushError = 0;
    // Returns false even though the copy is already at the destination; only its durability is in
    // doubt.
    if (!FlushFolder(folderFd, flushError)) {
        error = SystemError("The copy was put in place, but the folder could not be flushed to disk", flushError);
        return false;
    }
    return true;
}
