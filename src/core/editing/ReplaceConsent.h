#pragma once

// Whether a save may replace the file on disk: it may while the file is the
// version the editor last read or wrote, or one the user agreed to replace.
// A save asks at two moments, before its own question and again right before
// the new file is renamed over the old one, because the game may write the
// file while the editor waits for an answer. The question itself belongs to
// the caller (the window asks "File Changed on Disk").

#include <filesystem>
#include <functional>

#include "core/files/FileStamp.h"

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

private:
    std::filesystem::path m_file;
    FileStamp m_accepted;
    std::function<bool()> m_askReplace;
};
