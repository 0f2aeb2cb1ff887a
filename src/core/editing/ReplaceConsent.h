#pragma once

// Whether a save may replace the file on disk: it may while the file is the
// version the editor last read or wrote, or one the user agreed to replace.
// A save asks before its own question, and the writer checks again on the
// very file it replaces at the moment it replaces it (Guard), because the
// game may write the file while the editor waits for an answer or writes.
// The question itself belongs to the caller (the window asks "File Changed
// on Disk").

#include <filesystem>
#include <functional>

#include "core/files/FileStamp.h"
#include "core/files/SafeFileWrite.h"

class ReplaceConsent
{
public:
    // `known`: the stamp of the version the document matches. `askReplace`:
    // asks whether to replace a version changed by another program; true for Yes.
    ReplaceConsent(std::filesystem::path file, const FileStamp& known, std::function<bool()> askReplace);

    // True when the file may be replaced now: nothing is there, it is still
    // the known version, or the user agreed to replace the version that is
    // there now. Asks again if the file changes once more while asking.
    bool Check();

    // True when `replaced` is a version that may go without asking: none, the
    // known one, or the one agreed to.
    bool Accepts(const FileStamp& replaced) const;

    // Makes a safe write check, on the file it replaces, that it is a version
    // this consent accepts, and ask (Check) when it is not. The consent must
    // outlive the write.
    void Guard(SafeWriteOptions& options);

private:
    std::filesystem::path m_file;
    FileStamp m_accepted;
    std::function<bool()> m_askReplace;
};
