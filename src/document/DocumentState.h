#pragma once

// Whether the main document holds changes that are not in its file, and
// whether that file was changed by someone else (the game, say) since the
// editor read or wrote it. Neither needs a window, so the rules live here and
// the window only asks the questions.

#include <cstdint>
#include <filesystem>

// What a file looked like on disk at one moment: enough to tell that another
// program has replaced or rewritten it.
struct FileStamp
{
    // False when no regular file was there (missing, a folder, a FIFO...).
    bool present = false;
    std::uintmax_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t contentHash = 0;

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Stamps the file at `path` (symbolic links followed). Never blocks on a path
// that is not a regular file; reads the content through a small buffer.
FileStamp TakeFileStamp(const std::filesystem::path& path);

class DocumentState
{
public:
    // An edit, add, delete, move, transfer or overwrite.
    void MarkChanged() { m_changed = true; }
    bool HasChanges() const { return m_changed; }

    // The document now matches its file, as stamped just before it was read
    // or just after it was written.
    void MatchesFile(const FileStamp& stamp)
    {
        m_changed = false;
        m_stamp = stamp;
    }

    // True when the file on disk is no longer the one the editor read or
    // wrote last: size, modification time or content differ, or it appeared
    // or vanished. A file the editor never read counts as known when absent.
    bool ChangedOnDisk(const FileStamp& now) const { return now != m_stamp; }

private:
    bool m_changed = false;
    FileStamp m_stamp;
};
