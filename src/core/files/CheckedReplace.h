#pragma once

// The last step of a safe write: putting the finished temporary file at the
// target's name when the caller wants to see, from the file itself, what is
// being replaced. See SafeWriteOptions::mayReplace.

#include <string>

#include <sys/stat.h>

#include "core/files/SafeFileWrite.h"

enum class ReplaceOutcome
{
    Replaced,  // the new file is at the name; the temporary name is gone
    Cancelled, // nothing was replaced; the temporary file is still ours
    Failed,    // nothing of ours was replaced; `error` says why
};

// Puts `temporaryName` (a complete file described by `ours`) at `name`, both
// in the folder open as `folderFd`, checking through `options.mayReplace`
// and `options.askAgain` what it replaces.
ReplaceOutcome ReplaceChecked(int folderFd, const std::string& temporaryName, const std::string& name,
                              const struct stat& ours, const SafeWriteOptions& options, std::string& error);
