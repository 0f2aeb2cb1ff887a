#pragma once

// The few system calls the shared file logic stands on. Each is defined in
// the platform's half (FooPosix.cpp or FooWindows.cpp, beside the Foo.cpp
// that uses it); the logic around them is written once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/files/FileStamp.h"

struct SafeWriteResult;

class TemporaryFile;
enum class AtName;

// --- SaveBackup ---

// A regular file is at `path` (links followed).
bool IsRegularFile(const std::filesystem::path& path);

// --- FileBytes ---

// A regular file open for reading, closed on every way out.
class ReadingFile
{
public:
    // Opens the file at `path` without blocking; anything but a regular file
    // is refused unread. On failure Error() is a whole message naming the
    // file as `name`.
    ReadingFile(const std::filesystem::path& path, const std::string& name);
    ~ReadingFile();
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

    const std::string& Error() const { return m_error; }
    // Size and time as opened, and which file it is where the system says.
    const FileStamp& Measured() const { return m_measured; }

    // Reads at most `want` bytes into `into`: how many, 0 at the end, or
    // negative with `reason` set to the system's words.
    std::int64_t Read(char* into, std::size_t want, std::string& reason);

private:
    std::intptr_t m_handle;
    std::string m_error;
    FileStamp m_measured;
};

// --- TemporaryFile ---

// ".<target name>.<number>.tmp"
std::string TemporaryNameFor(const std::string& targetName, unsigned number);

// --- SafeFileWrite (shared by its halves, in SafeFileWrite.cpp) ---

// No file could be made in the target's folder. Where the folder forbids it
// (`forbidden`), no save there can ever succeed: say that plainly, not just
// the system's `reason`.
SafeWriteResult CannotCreate(bool forbidden, const std::string& reason, bool replacing);

// --- NoFollowWrite ---

// Puts the prepared `temporary` at `name` in the folder open as `folderFd`
// the way `mode` says, the temporary name gone or handed over on success.
// False with `failure` a whole message.
bool PutAtName(int folderFd, TemporaryFile& temporary, const std::string& name, AtName mode, std::string& failure);
