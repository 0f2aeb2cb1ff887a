/*
 * Writes files into a folder by name on Posix without ever following a link at that name.
 * PreparedFile's constructor writes, chmods, syncs and stats a temporary file made in the held
 * folder. PutAtName then renames or links that file to its final name relative to the folder
 * descriptor. WriteFileAtName runs the whole sequence for one path: it opens the folder with
 * O_PATH, clears stale temporaries, prepares the file, places it, and then flushes the folder so
 * the new name lasts.
 */
#include "core/files/NoFollowWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileDescriptor.h"
#include "core/files/SystemPrimitives.h"
#include "core/files/TemporaryFile.h"

namespace fs = std::filesystem;

namespace {
std::string SystemError(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

// Puts the temporary file at `name` unless something is there already. The
// kernel checks and renames in one step; a file system without that gets a
// hard link instead, which refuses an existing name just the same.
// `linked`: the file was linked, so its temporary name is still there.
bool PlaceWithoutReplacing(int folderFd, const std::string& temporary, const std::string& name, bool& linked,
                           int& error)
{
    linked = false;
    // With RENAME_NOREPLACE the kernel refuses the rename with EEXIST when anything is at the
    // name, even a dangling link.
    if (::renameat2(folderFd, temporary.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only the errors that mean the flag is unsupported fall back to linkat; any other, such as
    // EEXIST, ends the attempt.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        error = errno;
        return false;
    }
    // linkat also fails with EEXIST on a name that is taken, so the fallback replaces nothing
    // either.
    if (::linkat(folderFd, temporary.c_str(), folderFd, name.c_str(), 0) == 0) {
        linked = true;
        return true;
    }
    error = errno;
    return false;
}

bool UsableName(const std::string& name)
{
    // A name with a slash would reach into another folder, and . and .. name folders.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}
} // namespace

PreparedFile::PreparedFile(int folderFd, std::string name, std::string_view bytes, unsigned mode)
    : m_folderFd(folderFd), m_name(std::move(name))
{
    if (!UsableName(m_name)) {
        m_error = "No file name to write to";
        return;
    }
    m_temporary = std::make_unique<TemporaryFile>(folderFd, fs::path(), m_name);
    const int fd = m_temporary->Fd();
    if (fd < 0) {
        m_error = SystemError("Cannot create a file in the folder", m_temporary->Error());
        m_temporary.reset();
        return;
    }
    int error = 0;
    const char* step = nullptr;
    struct stat written {};
    // The steps stop at the first failure: step names it, and error keeps its errno.
    if (!WriteAll(fd, bytes, error))
        step = "Cannot write the file";
    else if (::fchmod(fd, mode) != 0)
        error = errno, step = "Cannot set the file's permissions";
    else if (::fsync(fd) != 0)
        error = errno, step = "Cannot flush the file to disk";
    else if (::fstat(fd, &written) != 0)
        error = errno, step = "Cannot read the file's status";
    // Close runs even after a failure, but its error is reported only when nothing failed before
    // it.
    if (!m_temporary->Close() && !step)
        error = errno, step = "Cannot close the file";
    if (step) {
        m_error = SystemError(step, error);
        // With the temporary dropped, Place finds nothing to put and reports m_error.
        m_temporary.reset();
        return;
    }
    // The stamp comes from fstat of the synced file before it is moved, so it describes the bytes
    // just written.
    m_stamp = StampFromStatus(written);
}

bool PutAtName(int folderFd, TemporaryFile& temporary, const std::string& name, AtName mode, std::string& failure)
{
    int error = 0;
    bool linked = false;
    // ReplaceEntry uses a plain renameat, which replaces a link at the name itself and not its
    // target; a folder at the name makes the rename fail.
    if (mode == AtName::CreateOnly) {
        if (!PlaceWithoutReplacing(folderFd, temporary.Name(), name, linked, error)) {
            failure = SystemError("Cannot create the file", error);
            return false;
        }
    } else if (::renameat(folderFd, temporary.Name().c_str(), folderFd, name.c_str()) != 0) {
        failure = SystemError("Cannot replace the file", errno);
        return false;
    }
    // Renamed: nothing left to remove. Linked: the guard removes the temporary name.
    if (!linked)
        temporary.Keep();
    return true;
}

SafeWriteResult WriteFileAtName(const fs::path& path, std::string_view bytes, AtName mode,
                                const SafeWriteOptions& options)
{
    SafeWriteResult result;
    const std::string name = path.filename().string();
    if (!UsableName(name)) {
        result.error = "No file name to write to";
        return result;
    }
    // A bare file name is written in the current folder.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // O_PATH opens the folder only as a base for the at-calls below; the folder part of the path
    // is followed as named.
    const FileDescriptor folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() < 0) {
        result.error = SystemError("Cannot open the folder", errno);
        return result;
    }
    RemoveStaleTemporaries(folderFd.Get(), name);
    PreparedFile prepared(folderFd.Get(), name, bytes, NewFileMode());
    if (!prepared.Error().empty()) {
        result.error = prepared.Error();
        return result;
    }
    result = prepared.Place(mode, options);
    if (!result.ok)
        return result;

    int dirError = 0;
    // The file is already in place at this point, but ok turns false so the caller knows the new
    // name may not last.
    if (!FlushFolder(folderFd.Get(), dirError)) {
        result.ok = false;
        result.error = SystemError("The file was written, but the folder could not be flushed to disk, so "
                                   "the new file may not be on disk yet",
                                   dirError);
    }
    return result;
}
