#pragma once

// The temporary files of the safe writers. Each is named
// ".<target name>.<number>.tmp" beside its target, created exclusively (a
// link at that name is never followed), and locked for as long as its writer
// holds it: a later save can then tell the leftover of a killed save from a
// file another editor is still writing, and remove only the first.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// A leftover this old or older, not locked, is no longer written by anyone.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// True when `entry` is a name this program gives the temporary files of
// `targetName`.
bool IsTemporaryNameOf(std::string_view entry, std::string_view targetName);

// Removes, from the folder open as `folderFd`, the temporary files of
// `targetName` that a killed save left behind: regular files (never a link),
// owned by this user, not changed for `olderThan`, and not locked by a live
// writer. Whatever cannot be checked is left alone. Returns how many went.
int RemoveStaleTemporaries(int folderFd, const std::string& targetName,
                           std::chrono::seconds olderThan = kStaleTemporaryAge);

// One temporary file, removed on every way out unless Keep() was called.
class TemporaryFile
{
public:
    // Creates the file in the folder open as `folderFd` (which may be
    // O_PATH), whose path is `folder`, with mode 0600. On failure Fd() is
    // negative and Error() holds the errno.
    TemporaryFile(int folderFd, const std::filesystem::path& folder, const std::string& targetName);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return m_fd; }
    int Error() const { return m_error; }
    // Why it could not be created, in the system's own words.
    std::string Reason() const { return m_reason.empty() ? std::generic_category().message(m_error) : m_reason; }
    const std::string& Name() const { return m_name; }
    std::filesystem::path Path() const { return m_folder / m_name; }

    // Closes the descriptor written through; the lock stays until the file
    // is kept or removed. False, with errno set, when the close reported an error.
    bool Close();
    // The file now lives under another name: leave it, and let go of the lock.
    void Keep();

private:
    int m_folderFd;
    std::filesystem::path m_folder;
    std::string m_name;
    int m_fd = -1;
    int m_lockFd = -1;
    int m_error = 0;
    // The system's text where its error has no errno of the same words
    // (Windows).
    std::string m_reason;
    bool m_kept = false;
};

// The mode a new file gets: 0666 less the umask.
unsigned NewFileMode();

// Writes all of `bytes` to `fd`; false with `error` set to the errno.
bool WriteAll(int fd, std::string_view bytes, int& error);

// Flushes the folder open as `folderFd`, so that a rename or link in it is on
// disk; false with `error` set to the errno.
bool FlushFolder(int folderFd, int& error);
