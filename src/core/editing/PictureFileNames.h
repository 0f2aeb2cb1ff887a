#pragma once

// File names for costume pictures made from slot names, the same for
// costume-tool's export-all and the window's export of several slots. A slot
// name is any JSON string; a file name must work on every file system a
// player may copy the pictures to (Linux, Windows, macOS, memory cards), so
// it is cleaned up.

#include <cstddef>
#include <set>
#include <string>

// Longest stem in bytes: with a "-NNNN" suffix and ".png" the name stays far
// below the 255 bytes (or UTF-16 units) that common file systems allow.
inline constexpr std::size_t kMaxPictureStem = 120;

// The slot name made safe as a file name without extension: '/', '\\', the
// characters Windows reserves (<>:"|?*) and control characters become '_';
// leading dots and spaces, and trailing dots and spaces, are dropped; reserved
// Windows device names (CON, NUL, COM1, ...) get a '_' in front; the result is
// cut to kMaxPictureStem bytes on a character boundary; empty becomes "slot".
std::string PictureFileStem(const std::string& slotName);

// Gives each slot of one export its own file name ("<stem>.png"), adding
// "-2", "-3", ... where two stems would be equal, ignoring letter case as
// Windows and macOS do.
class PictureFileNamer
{
public:
    std::string Next(const std::string& slotName);

private:
    std::set<std::string> m_used; // lower-case names already given
};
