#pragma once

// A copy of a file that waits beside its destination under a temporary name
// (".<destination name>.<number>.tmp", see TemporaryFile.h) until it is put
// in place. The safety copy of a save is made this way: a save that is
// refused or fails drops it, and the copy already at the destination stays
// exactly as it was.

#include <filesystem>
#include <memory>
#include <string>

#include "core/files/FileStamp.h"

class PendingCopy
{
public:
    // Copies the regular file at `source` into a new temporary file beside
    // `destination`, flushed to disk, with the source's mode (and owner and
    // group where this process may set them). Leftovers of killed copies to
    // the same destination are removed first. A folder at `destination`
    // refuses the copy, since nothing could replace it.
    PendingCopy(const std::filesystem::path& source, const std::filesystem::path& destination);
    ~PendingCopy();
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;

    // Empty once the copy is made; else why not, in whole words.
    const std::string& Error() const { return m_error; }
    // No file may be made in the destination's folder at all.
    bool FolderRefused() const { return m_folderRefused; }
    // The source did not change while it was copied: the same size and times
    // before and after, and as many bytes copied as it held. When false,
    // another program wrote it meanwhile and the copy may be cut off.
    bool Whole() const { return m_whole; }
    // What was copied: the source's size and modification time when the copy
    // began, and the content hash of the very bytes copied. Equal (==) to a
    // stamp of the file exactly when that file still holds these bytes.
    const FileStamp& Copied() const { return m_copied; }

    // Puts the copy at the destination's name, replacing the entry there (a
    // link is replaced, never followed). The temporary name is gone
    // afterwards whatever the outcome; false with `error` a whole message.
    bool Place(std::string& error);

private:
    // The platform's temporary file and what it needs to put it in place.
    struct Held;
    std::unique_ptr<Held> m_held;
    std::filesystem::path m_destination;
    std::string m_error;
    bool m_folderRefused = false;
    bool m_whole = false;
    FileStamp m_copied;
};
