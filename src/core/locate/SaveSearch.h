#pragma once

// Finding the game's save on Linux when there is no USERPROFILE: the Windows
// game runs in Steam's compatibility layer (native or Flatpak Steam, in any of
// its libraries) or in Wine, each with its own Windows user folder. Only fixed
// places are looked at, one folder listing per Steam library (the game's id
// is not known here) and per Wine prefix's users folder: no walk through the
// home folder. A folder that is missing or cannot be read is skipped.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The variables the search depends on, read once (tests make up their own).
struct HomeEnvironment
{
    std::string home;          // HOME
    std::string xdgDataHome;   // XDG_DATA_HOME; used only when absolute
    std::string xdgConfigHome; // XDG_CONFIG_HOME; used only when absolute
    std::string user;          // USER, the Wine user folder looked at first
    std::string winePrefix;    // WINEPREFIX; used only when absolute
};

HomeEnvironment ReadHomeEnvironment();

struct FoundSave
{
    std::filesystem::path path;
    // Last modification, in nanoseconds since the epoch.
    std::int64_t modified = 0;
    // Why it cannot be opened, as far as its facts tell without reading it
    // (empty, too large for the editor, not readable); empty when it may load.
    std::string problem;
};

// At most this many entries of one compatdata folder are listed (names only,
// one library at a time), and at most kMaxPrefixLookups prefixes are looked
// into in all: each look is a system call, 12 to 25 us on a loaded machine.
// The looks are shared out between the libraries, what one leaves over going
// to the next, and each library's prefixes are looked into the highest game
// id first (Steam numbers newer games higher).
inline constexpr std::size_t kMaxCompatibilityPrefixes = 65536;
inline constexpr std::size_t kMaxPrefixLookups = 16384;
// At most this many folders of one Wine prefix's drive_c/users are looked into.
inline constexpr std::size_t kMaxWineUsers = 4096;

// The Steam folders looked at, in order: $XDG_DATA_HOME/Steam (else
// ~/.local/share/Steam), ~/.steam/steam, and Flatpak Steam's.
std::vector<std::filesystem::path> SteamRoots(const HomeEnvironment& environment);

// Every save found (regular files only; one file reached by several paths is
// listed once, under the first), the most recently modified first; of two
// equally old, the one found first. Steam comes first, then Wine: the prefix
// $WINEPREFIX names and ~/.wine, every user folder in each (USER's first).
std::vector<FoundSave> FindSaveFiles(const HomeEnvironment& environment);

// Where the window keeps its settings: $XDG_CONFIG_HOME (else ~/.config)
// followed by the program's folder; empty when neither is known.
std::filesystem::path SettingsFolder(const HomeEnvironment& environment);

// The path with the home folder written as "~", for messages.
std::string PathForDisplay(const std::filesystem::path& path, const HomeEnvironment& environment);
