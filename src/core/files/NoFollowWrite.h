#pragma once

// Writing a file into a folder that others may have prepared: the name is
// never followed as a link, so a link planted there (pointing anywhere, or
// nowhere) can neither redirect the write nor make it replace a file
// elsewhere. Used where a program creates files in a folder the user named,
// not the file itself (costume-tool's pictures).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/files/SafeFileWrite.h"

class TemporaryFile;

enum class AtName
{
    // Anything already at the name (a file, a folder, a link) stops the
    // write; nothing is replaced. Checked atomically when the file is put in
    // place, so something planted after an earlier check is not replaced either.
    CreateOnly,
    // What is at the name is replaced itself: a link by the new file, its
    // target left alone. A folder is refused.
    ReplaceEntry,
};

// Writes `bytes` to a temporary file in the folder of `path` (the folder part
// is followed as named), flushes it and puts it at the name. The new file gets
// mode 0666 less the umask. `options.beforeReplace` runs right before the
// file is put in place. On failure nothing is left behind and `error` says
// why ("File exists" for CreateOnly when the name is taken). Leftover
// temporary files of the same name that a killed write left behind are
// removed first (see TemporaryFile.h).
SafeWriteResult WriteFileAtName(const std::filesystem::path& path, std::string_view bytes, AtName mode,
                                const SafeWriteOptions& options = {});

// The same in two halves, for many files in one folder held open as
// `folderFd` (nothing is looked up by the folder's path again): the first
// writes and flushes the file under a temporary name and may run on any
// thread; the second puts it in place. The folder itself is not flushed:
// the caller flushes it once after the last file (FlushFolder), and removes
// the leftovers of killed writes of those names once before the first
// (RemoveStaleTemporaries).
class PreparedFile
{
public:
    // `mode`: the new file's permissions, NewFileMode() taken once by the
    // caller (reading the umask is not safe while other threads do).
    PreparedFile(int folderFd, std::string name, std::string_view bytes, unsigned mode);
    ~PreparedFile();
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;

    // Empty when the file is ready, else the reason it is not.
    const std::string& Error() const { return m_error; }

    // Puts the file at its name; the temporary file is gone afterwards
    // whatever the outcome.
    SafeWriteResult Place(AtName mode, const SafeWriteOptions& options = {});

private:
    int m_folderFd;
    std::string m_name;
    std::unique_ptr<TemporaryFile> m_temporary;
    std::string m_error;
    FileStamp m_stamp;
};
