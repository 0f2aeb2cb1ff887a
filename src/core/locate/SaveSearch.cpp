#include "core/locate/SaveSearch.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "core/files/PathStatus.h"
#include "core/locate/SteamLibraryFolders.h"

namespace fs = std::filesystem;

namespace {

// Below a Windows user folder, as the game writes it.
const char* const kSaveBelowUser[] = {"AppData", "LocalLow", "Brightfen", "Thornvale", "costume.sav"};

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

fs::path SaveBelow(fs::path user)
{
    for (const char* part : kSaveBelowUser)
        user /= part;
    return user;
}

class Search
{
public:
    void Consider(const fs::path& candidate)
    {
        // Never opened: a pipe or a device where the save should be is
        // passed over without a read that could block.
        PathStatus info;
        if (!StatusWithoutReading(candidate, info) || !info.regularFile)
            return;
        if (!m_seen.insert({info.device, info.file}).second)
            return;
        m_found.push_back({candidate, info.modifiedNanoseconds});
    }

    // One listing of <library>/steamapps/compatdata: each entry is a game's
    // prefix, with a Windows user "steamuser".
    void SearchLibrary(const fs::path& library)
    {
        const fs::path compatdata = library / "steamapps" / "compatdata";
        PathStatus info;
        if (!StatusWithoutReading(compatdata, info) || !info.folder)
            return;
        if (!m_libraries.insert({info.device, info.file}).second)
            return;
        std::vector<std::string> names = FolderNames(compatdata, kMaxCompatibilityPrefixes);
        // Listing order is the file system's; sorted, ties between equally old
        // saves always go the same way.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            Consider(SaveBelow(compatdata / name / "pfx" / "drive_c" / "users" / "steamuser"));
    }

    std::vector<FoundSave> Result()
    {
        std::stable_sort(m_found.begin(), m_found.end(),
                         [](const FoundSave& a, const FoundSave& b) { return a.modified > b.modified; });
        return std::move(m_found);
    }

private:
    std::vector<FoundSave> m_found;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_seen;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_libraries;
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
    for (const fs::path& root : SteamRoots(environment)) {
        search.SearchLibrary(root);
        for (const fs::path& library : ReadSteamLibraryFolders(root))
            search.SearchLibrary(library);
    }

    fs::path winePrefix;
    if (IsAbsolute(environment.winePrefix))
        winePrefix = fs::u8path(environment.winePrefix);
    else if (IsAbsolute(environment.home))
        winePrefix = fs::u8path(environment.home) / ".wine";
    const std::string& user = environment.user;
    if (!winePrefix.empty() && !user.empty() && user != "." && user != ".." &&
        user.find('/') == std::string::npos)
        search.Consider(SaveBelow(winePrefix / "drive_c" / "users" / fs::u8path(user)));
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
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (IsAbsolute(home) && home != "/" && text.size() > home.size() && text.compare(0, home.size(), home) == 0 &&
        text[home.size()] == '/')
        return "~" + text.substr(home.size());
    return text;
}
