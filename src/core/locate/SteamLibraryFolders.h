#pragma once

// Steam lists the libraries beyond its own folder in
// steamapps/libraryfolders.vdf, a text of quoted keys and values in nested
// braces. Only the library paths are read from it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// At most this many libraries are taken from one file, each path at most
// kMaxLibraryPathBytes long; the rest is ignored.
inline constexpr std::size_t kMaxSteamLibraries = 64;
inline constexpr std::size_t kMaxLibraryPathBytes = 4096;
// A larger libraryfolders.vdf is not read at all.
inline constexpr std::uint64_t kMaxLibraryFoldersBytes = 1 << 20;

// The absolute paths of the libraries the text lists: every "path" value (any
// letter case, at any depth), and, in the older layout, every numbered value
// directly in the outer block. Relative paths are dropped. Where the text
// stops holding together (an unclosed quote or brace, a brace out of place, a
// key without a value, nesting deeper than 32 levels), reading stops and the
// paths read before are kept: Steam may be writing the file, or a hand edit
// went wrong further down.
std::vector<std::string> ParseLibraryFolderPaths(const std::string& text);

// The libraries listed in <steamRoot>/steamapps/libraryfolders.vdf. Empty when
// the file is missing, unreadable, not a regular file or too large.
std::vector<std::filesystem::path> ReadSteamLibraryFolders(const std::filesystem::path& steamRoot);
