/*
 * Gathers candidate save files from fixed Steam and Wine places, using only a snapshot of
 * environment variables. FindSaveFiles drives one Search in a set order: AddLibrary for each Steam
 * root and each library its libraryfolders.vdf names, then SearchLibraries, then SearchWinePrefix
 * for $WINEPREFIX and ~/.wine, and last Result, which sorts by modification time. Search keeps
 * sets of (device, inode) pairs, so a file, a compatdata folder or a Wine users folder reached by
 * two paths counts once. Each candidate's problem is judged from its facts and MayRead.
 */
#include "core/locate/SaveSearch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "core/files/FileBytes.h"
#include "core/files/FolderLookup.h"
#include "core/locate/SteamLibraryFolders.h"
#include "core/savefile/SaveFileLimit.h"

namespace fs = std::filesystem;

namespace {

// Below a Windows user folder, as the game writes it.
const char* const kSaveBelowUser[] = {"AppData", "LocalLow", "Brightfen", "Thornvale", "costume.sav"};

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable comes back as an empty string, so unset and empty look the same to every
    // caller.
    return value ? value : "";
}

bool IsAbsolute(const std::string& path)
{
    // Only a leading '/' counts as absolute, so a relative HOME or XDG value is treated as if it
    // were unknown.
    return !path.empty() && path.front() == '/';
}

fs::path SaveBelow(fs::path user)
{
    // Appends each part in turn: /home/a becomes
    // /home/a/AppData/LocalLow/Brightfen/Thornvale/costume.sav.
    for (const char* part : kSaveBelowUser)
        user /= part;
    return user;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Game ids first, the highest first; then other names in byte order.
bool HigherIdFirst(const std::string& a, const std::string& b)
{
    const bool idA = AllDigits(a), idB = AllDigits(b);
    if (idA != idB)
        return idA;
    if (!idA)
        return a < b;
    // Compares two digit strings as numbers without converting them: the longer one is the larger,
    // and equal lengths compare byte by byte. For example "1245620" sorts before "990080", and
    // "730" before "440".
    return a.size() != b.size() ? a.size() > b.size() : a > b;
}

// What the facts alone say against opening the file, or nothing.
std::string ProblemOf(const fs::path& path, const PathFacts& facts)
{
    // An empty file is still listed, with its reason, so that it can be named rather than silently
    // dropped.
    if (facts.size == 0)
        return "the file is empty";
    if (facts.size > SaveFileLimit())
        return "the file is " + ReadableSize(facts.size) + ", larger than the limit of " +
               ReadableSize(SaveFileLimit());
    if (!MayRead(path))
        return std::strerror(EACCES);
    return {};
}

class Search
{
public:
    // Never opens the file: a pipe or a device where the save should be is
    // passed over without a read that could block.
    void Consider(const fs::path& candidate, const PathFacts& facts)
    {
        // Anything other than a regular file is skipped without being listed.
        if (facts.kind != PathFacts::Kind::Regular)
            return;
        // A second path to a file already seen is dropped, so the file is listed under the path
        // found first.
        if (!m_seen.insert({facts.device, facts.inode}).second)
            return;
        m_found.push_back({candidate, facts.modifiedNanoseconds, ProblemOf(candidate, facts)});
    }

    // Lists <library>/steamapps/compatdata once (a library reached by two
    // paths counts once): each entry is a game's prefix, with a Windows user
    // "steamuser".
    void AddLibrary(const fs::path& library)
    {
        const fs::path compatdata = library / "steamapps" / "compatdata";
        const PathFacts facts = LookAt(compatdata);
        // Only an existing folder counts. A library named both as a root and in libraryfolders.vdf
        // is searched once.
        if (facts.kind == PathFacts::Kind::Folder && m_libraries.insert({facts.device, facts.inode}).second)
            m_compatdata.push_back(compatdata);
    }

    void SearchLibraries()
    {
        const fs::path belowPrefix = SaveBelow(fs::path("pfx") / "drive_c" / "users" / "steamuser");
        std::size_t lookupsLeft = kMaxPrefixLookups;
        for (std::size_t i = 0; i < m_compatdata.size(); ++i) {
            const OpenFolder folder(m_compatdata[i]);
            // At most kMaxCompatibilityPrefixes names are taken from one listing.
            std::vector<std::string> names = folder.FolderNames(kMaxCompatibilityPrefixes);
            // Sorting comes before the cut below, so the highest game ids are the ones that
            // survive it.
            std::sort(names.begin(), names.end(), HigherIdFirst);
            // What is left is split evenly over the libraries not yet searched. With 16384 looks
            // and two libraries, the first may use 8192; if it uses only 100, the second may use
            // 16284.
            const std::size_t share = lookupsLeft / (m_compatdata.size() - i);
            if (names.size() > share)
                names.resize(share);
            lookupsLeft -= names.size();
            // Facts are taken through the open folder with a relative path, while the full path is
            // what gets recorded.
            for (const std::string& name : names)
                Consider(m_compatdata[i] / name / belowPrefix, folder.LookAt(fs::path(name) / belowPrefix));
        }
    }

    // Every user folder of a Wine prefix, `first` before the others.
    void SearchWinePrefix(const fs::path& prefix, const std::string& first)
    {
        const fs::path users = prefix / "drive_c" / "users";
        const OpenFolder folder(users);
        // A missing or unreadable users folder is skipped.
        if (!folder.IsOpen())
            return;
        const PathFacts facts = folder.Facts();
        // A WINEPREFIX that is ~/.wine, or that reaches it by another path, is searched only once.
        if (!m_winePrefixes.insert({facts.device, facts.inode}).second)
            return;
        std::vector<std::string> names = folder.FolderNames(kMaxWineUsers);
        std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
            return (a == first) != (b == first) ? a == first : a < b;
        });
        for (const std::string& name : names)
            Consider(SaveBelow(users / name), folder.LookAt(SaveBelow(name)));
    }

    std::vector<FoundSave> Result()
    {
        // A stable sort keeps discovery order among equal times: Steam before Wine, and USER's
        // folder before the others.
        std::stable_sort(m_found.begin(), m_found.end(),
                         [](const FoundSave& a, const FoundSave& b) { return a.modified > b.modified; });
        // The list is moved out, so a second call gets nothing.
        return std::move(m_found);
    }

private:
    using Identity = std::pair<std::uint64_t, std::uint64_t>;
    std::vector<FoundSave> m_found;
    std::set<Identity> m_seen;
    std::set<Identity> m_libraries;
    std::set<Identity> m_winePrefixes;
    std::vector<fs::path> m_compatdata;
};

} // namespace

HomeEnvironment ReadHomeEnvironment()
{
    return {Variable("HOME"), Variable("XDG_DATA_HOME"), Variable("XDG_CONFIG_HOME"), Variable("USER"),
            Variable("WINEPREFIX")};
}

std::vector<fs::path> SteamRoots(const HomeEnvironment& environment)
{
    std::vector<fs::path> roots;
    // XDG_DATA_HOME replaces only ~/.local/share/Steam; the other two roots need an absolute HOME.
    const bool haveHome = IsAbsolute(environment.home);
    const fs::path home = fs::u8path(environment.home);
    if (IsAbsolute(environment.xdgDataHome))
        roots.push_back(fs::u8path(environment.xdgDataHome) / "Steam");
    else if (haveHome)
        roots.push_back(home / ".local" / "share" / "Steam");
    if (haveHome) {
        roots.push_back(home / ".steam" / "steam");
        roots.push_back(home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam");
    }
    return roots;
}

std::vector<FoundSave> FindSaveFiles(const HomeEnvironment& environment)
{
    Search search;
    // Roots are not deduplicated here; AddLibrary does that by folder identity.
    for (const fs::path& root : SteamRoots(environment)) {
        search.AddLibrary(root);
        for (const fs::path& library : ReadSteamLibraryFolders(root))
            search.AddLibrary(library);
    }
    search.SearchLibraries();

    // The prefix WINEPREFIX names is not always the one the game was
    // installed in: the default one is searched as well.
    if (IsAbsolute(environment.winePrefix))
        search.SearchWinePrefix(fs::u8path(environment.winePrefix), environment.user);
    if (IsAbsolute(environment.home))
        search.SearchWinePrefix(fs::u8path(environment.home) / ".wine", environment.user);
    return search.Result();
}

fs::path SettingsFolder(const HomeEnvironment& environment)
{
    if (IsAbsolute(environment.xdgConfigHome))
        return fs::u8path(environment.xdgConfigHome) / "costume-editor";
    if (IsAbsolute(environment.home))
        return fs::u8path(environment.home) / ".config" / "costume-editor";
    return {};
}

std::string PathForDisplay(const fs::path& path, const HomeEnvironment& environment)
{
    const std::string text = path.u8string();
    std::string home = environment.home;
    // Trailing slashes are trimmed so that HOME="/home/a/" still matches. The loop stops at one
    // character, so "/" stays as it is.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // A home of "/" is left out, since it would turn every path into "~...". The '/' after the
    // prefix keeps /home/a from matching /home/ab, and a path equal to home is shown unchanged.
    // For example /home/a/.wine is shown as ~/.wine.
    if (IsAbsolute(home) && home != "/" && text.size() > home.size() && text.compare(0, home.size(), home) == 0 &&
        text[home.size()] == '/')
        return "~" + text.substr(home.size());
    return text;
}
