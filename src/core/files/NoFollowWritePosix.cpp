#include "core/files/NoFollowWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileDescriptor.h"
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
    if (::renameat2(folderFd, temporary.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        error = errno;
        return false;
    }
    if (::linkat(folderFd, temporary.c_str(), folderFd, name.c_str(), 0) == 0) {
        linked = true;
        return true;
    }
    error = errno;
    return false;
}
} // namespace

SafeWriteResult WriteFileAtName(const fs::path& path, std::string_view bytes, AtName mode,
                                const SafeWriteOptions& options)
{
    SafeWriteResult result;
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        result.error = "No file name to write to";
        return result;
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const FileDescriptor folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() < 0) {
        result.error = SystemError("Cannot open the folder", errno);
        return result;
    }
    TemporaryFile temporary(folderFd.Get(), folder, name);
    if (temporary.Fd() < 0) {
        result.error = SystemError("Cannot create a file in the folder", temporary.Error());
        return result;
    }

    int error = 0;
    const char* step = nullptr;
    struct stat written {};
    if (!WriteAll(temporary.Fd(), bytes, error))
        step = "Cannot write the file";
    else if (::fchmod(temporary.Fd(), NewFileMode()) != 0)
        error = errno, step = "Cannot set the file's permissions";
    else if (::fsync(temporary.Fd()) != 0)
        error = errno, step = "Cannot flush the file to disk";
    else if (::fstat(temporary.Fd(), &written) != 0)
        error = errno, step = "Cannot read the file's status";
    if (!temporary.Close() && !step)
        error = errno, step = "Cannot close the file";
    if (!step && options.beforeReplace && !options.beforeReplace()) {
        result.cancelled = true;
        return result;
    }
    bool linked = false;
    if (!step) {
        if (mode == AtName::CreateOnly) {
            if (!PlaceWithoutReplacing(folderFd.Get(), temporary.Name(), name, linked, error))
                step = "Cannot create the file";
        } else if (::renameat(folderFd.Get(), temporary.Name().c_str(), folderFd.Get(), name.c_str()) != 0) {
            error = errno, step = "Cannot replace the file";
        }
    }
    if (step) {
        result.error = SystemError(step, error);
        return result;
    }
    // Renamed: nothing left to remove. Linked: the guard removes the temporary name.
    if (!linked)
        temporary.Keep();
    result.replaced = true;
    result.stamp = StampFromStatus(written);

    int dirError = 0;
    if (!FlushFolder(folderFd.Get(), dirError)) {
        result.error = SystemError("The file was written, but the folder could not be flushed to disk, so "
                                   "the new file may not be on disk yet",
                                   dirError);
        return result;
    }
    result.ok = true;
    return result;
}
