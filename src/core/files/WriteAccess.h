#pragma once

// The editor's rule before it replaces a file: a file that is there but that
// this user may not write is refused ("Access Denied") before anything, the
// safety copy included, is written. Replacing goes through a new file and a
// rename, which the file's own permissions would not stop, so the rule has to
// be asked for.

#include <filesystem>

// True when nothing is at `target`, or this user (its effective ids) may
// write the file there (links followed).
bool MayReplaceFile(const std::filesystem::path& target);
