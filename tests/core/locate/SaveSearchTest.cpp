// Finding the save without USERPROFILE, in made-up home folders.

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/locate/NewestSave.h"
#include "core/locate/SaveSearch.h"
#include "core/locate/SteamLibraryFolders.h"
#include "support/Fixtures.h"
#include "support/OtherUser.h"

namespace fs = std::filesystem;

namespace {

// Path of the save below a user folder inside a prefix's drive_c/users; every case joins it to one
// user folder or another.
const std::string kBelowUser = "AppData/LocalLow/Brightfen/Thornvale/costume.sav";
// Both library roots are relative to the home folder, so that built paths compare directly with
// the relative paths the cases expect.
const std::string kSteam = ".local/share/Steam";
const std::string kFlatpak = ".var/app/com.valvesoftware.Steam/.local/share/Steam";

// Example: InPrefix(kSteam, "4711") gives
// ".local/share/Steam/steamapps/compatdata/4711/pfx/drive_c/users/steamuser/" followed by
// kBelowUser; the id picks the compatdata folder.
std::string InPrefix(const std::string& library, const std::string& id)
{
    return library + "/steamapps/compatdata/" + id + "/pfx/drive_c/users/steamuser/" + kBelowUser;
}

// Sets both the access and the modification time to the given seconds; the cases order their saves
// only through these values.
void SetModified(const fs::path& path, std::int64_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // A failed ASSERT here returns from this helper only, so the case that called it goes on and
    // is judged by its expected list.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Replaces every occurrence; the next search starts after the inserted text, so a replacement that
// contains the searched text is not replaced again. Example: Replace("HOME/a HOME", "HOME", "/t")
// gives "/t/a /t".
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Runs the search as an unprivileged user when the tests run as root, so that
// a folder without permissions really cannot be read.
std::vector<FoundSave> FindAsOrdinaryUser(const HomeEnvironment& environment, const fs::path& tree)
{
    // Without root, file permissions already bind this process, so the search runs here directly.
    if (::geteuid() != 0)
        return FindSaveFiles(environment);
    // Without ids for an unprivileged user, the search also runs in this process.
    if (!NobodyIds())
        return FindSaveFiles(environment);
    // The tree must be reachable by that user; only the folders the case
    // closed stay closed.
    for (auto it = fs::recursive_directory_iterator(tree, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        // symlink_status looks at the entry itself; folders whose permissions are none are the
        // ones a case closed on purpose, and they keep them.
        const auto perms = it->symlink_status().permissions();
        if (it->is_directory() && perms != fs::perms::none)
            fs::permissions(it->path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    }
    // The home folder itself gets read and enter rights for others, so the child can reach every
    // folder below it.
    fs::permissions(tree, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);

    // Filled by RunInChildAsNobody and printed when no answer comes back.
    int status = 0;
    // The child sends its result back as text: one line per save, with the path and the problem
    // separated by a tab. Parsing below relies on neither of them holding a tab or a line break.
    const std::optional<std::string> answer = RunInChildAsNobody(
        [&environment] {
            std::string out;
            for (const FoundSave& save : FindSaveFiles(environment))
                out += save.path.string() + '\t' + save.problem + '\n';
            return out;
        },
        &status);
    EXPECT_TRUE(answer) << status;
    // If the child gave no answer, the expectation above has failed, and an empty text yields an
    // empty list.
    const std::string text = answer.value_or(std::string());
    std::vector<FoundSave> found;
    // Reads only lines that end with '\n'; the child ends every line with one.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::size_t tab = text.find('\t', start);
        // The path runs up to the tab and the problem from after it to the line end, which gives
        // an empty problem for a line that ends in the tab. The middle field is set to 0 because
        // the text does not carry it.
        found.push_back({text.substr(start, tab - start), 0, text.substr(tab + 1, end - tab - 1)});
    }
    return found;
}

// One made-up home folder: how to build it and the list the search must return for it.
struct HomeCase
{
    // Shown through SCOPED_TRACE, so a failure names its case.
    const char* name;
    // Builds the home folder; may change the environment.
    std::function<void(const TempDir& home, HomeEnvironment& environment)> build;
    // The saves expected, newest first, relative to the home folder, each
    // followed by ": " and its problem when it has one.
    std::vector<std::string> expected;
    // Set by the cases that close files or folders; they go through FindAsOrdinaryUser, because
    // root could read them anyway.
    bool asOrdinaryUser = false;
};

// Each case builds a fresh home folder, runs the search and compares the found paths, made
// relative to that folder, with its list.
TEST(SaveSearch, FindsTheSavesOfMadeUpHomeFolders)
{
    // One valid save text, shared by all cases; the search only lists files, so every save can
    // have the same content.
    const std::string save = SaveFileText(InnerDocument(nlohmann::json::object()));
    const std::vector<HomeCase> cases = {
        {"native Steam",
         [&](const TempDir& home, HomeEnvironment&) { home.Write(InPrefix(kSteam, "4711"), save); },
         {InPrefix(kSteam, "4711")}},
        {"Flatpak Steam",
         [&](const TempDir& home, HomeEnvironment&) { home.Write(InPrefix(kFlatpak, "4711"), save); },
         {InPrefix(kFlatpak, "4711")}},
        {"XDG_DATA_HOME moves native Steam",
         [&](const TempDir& home, HomeEnvironment& environment) {
             // XDG_DATA_HOME replaces ~/.local/share as the native root: the save under data/Steam
             // must be found, and the one at the default place (4712) must not.
             home.Write(InPrefix("data/Steam", "4711"), save);
             home.Write(InPrefix(kSteam, "4712"), save);
             // Set after writing, because only the search reads the environment.
             environment.xdgDataHome = (home.Path() / "data").string();
         },
         {InPrefix("data/Steam", "4711")}},
        {"a second library from libraryfolders.vdf",
         [&](const TempDir& home, HomeEnvironment&) {
             // Library paths in the file must be absolute (the parser drops relative ones), so
             // HOME is replaced by the temporary home. Library 0 is the default root; library 1
             // has a space in its name.
             home.Write(kSteam + "/steamapps/libraryfolders.vdf",
                        Replace("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"HOME/" + kSteam +
                                    "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"4711\"\t\"123\"\n\t\t}\n\t}\n"
                                    "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"HOME/games/Steam Library\"\n\t}\n}\n",
                                "HOME", home.Path().string()));
             // Only the second library holds a save, so finding it proves that the file was read.
             home.Write(InPrefix("games/Steam Library", "4711"), save);
         },
         {InPrefix("games/Steam Library", "4711")}},
        {"a libraryfolders.vdf cut short keeps the libraries read before",
         [&](const TempDir& home, HomeEnvironment&) {
             // The outer block is never closed. The "games" library read before the end is still
             // searched, and so is the default root: 1,600,000,000 is newer than 1,500,000,000, so
             // games comes first.
             home.Write(kSteam + "/steamapps/libraryfolders.vdf",
                        "\"libraryfolders\" { \"1\" { \"path\" \"" + home.Path().string() + "/games\" }");
             SetModified(home.Write(InPrefix("games", "4711"), save), 1'600'000'000);
             SetModified(home.Write(InPrefix(kSteam, "4712"), save), 1'500'000'000);
         },
         {InPrefix("games", "4711"), InPrefix(kSteam, "4712")}},
        {"two saves: the newest wins",
         [&](const TempDir& home, HomeEnvironment&) {
             // Newest first: 1,700,000,000 (Flatpak), 1,650,000,000 (Wine) and 1,600,000,000
             // (native) give the expected order.
             SetModified(home.Write(InPrefix(kSteam, "4711"), save), 1'600'000'000);
             SetModified(home.Write(InPrefix(kFlatpak, "4711"), save), 1'700'000'000);
             SetModified(home.Write(".wine/drive_c/users/alice/" + kBelowUser, save), 1'650'000'000);
         },
         {InPrefix(kFlatpak, "4711"), ".wine/drive_c/users/alice/" + kBelowUser, InPrefix(kSteam, "4711")}},
        {"Wine: every user folder, USER's first",
         [&](const TempDir& home, HomeEnvironment&) {
             // All three times are equal, so only the rule under test orders them: the folder of
             // the user in the environment (set to "alice" below) comes first, then Public, then
             // bob.
             SetModified(home.Write(".wine/drive_c/users/Public/" + kBelowUser, save), 1'600'000'000);
             SetModified(home.Write(".wine/drive_c/users/bob/" + kBelowUser, save), 1'600'000'000);
             SetModified(home.Write(".wine/drive_c/users/alice/" + kBelowUser, save), 1'600'000'000);
         },
         {".wine/drive_c/users/alice/" + kBelowUser, ".wine/drive_c/users/Public/" + kBelowUser,
          ".wine/drive_c/users/bob/" + kBelowUser}},
        {"Wine without USER",
         [&](const TempDir& home, HomeEnvironment& environment) {
             home.Write(".wine/drive_c/users/bob/" + kBelowUser, save);
             // With no USER, no folder is preferred, but the user folders are still searched.
             environment.user.clear();
         },
         {".wine/drive_c/users/bob/" + kBelowUser}},
        {"WINEPREFIX and ~/.wine both",
         [&](const TempDir& home, HomeEnvironment& environment) {
             // WINEPREFIX adds a prefix and does not replace ~/.wine; the newer ~/.wine save at
             // 1,700,000,000 comes first.
             SetModified(home.Write(".wine/drive_c/users/alice/" + kBelowUser, save), 1'700'000'000);
             SetModified(home.Write("games/prefix/drive_c/users/alice/" + kBelowUser, save), 1'600'000'000);
             environment.winePrefix = (home.Path() / "games/prefix").string();
         },
         {".wine/drive_c/users/alice/" + kBelowUser, "games/prefix/drive_c/users/alice/" + kBelowUser}},
        {"WINEPREFIX naming ~/.wine counts once",
         [&](const TempDir& home, HomeEnvironment& environment) {
             home.Write(".wine/drive_c/users/alice/" + kBelowUser, save);
             // The trailing slash still names ~/.wine, so its one save must appear once, not once
             // for each way it was named.
             environment.winePrefix = (home.Path() / ".wine/").string();
         },
         {".wine/drive_c/users/alice/" + kBelowUser}},
        {"saves the editor cannot open are listed with the reason",
         [&](const TempDir& home, HomeEnvironment&) {
             // Only 1 holds a save that can be opened. 2 is sparse, at 2 << 30 = 2,147,483,648
             // bytes (2.0 GiB), over the 1.0 GiB limit. 3 is empty. 4 is a link into /proc, whose
             // files report a size of zero.
             SetModified(home.Write(InPrefix(kSteam, "1"), save), 1'600'000'000);
             const fs::path huge = home.Write(InPrefix(kSteam, "2"), "");
             fs::resize_file(huge, std::uintmax_t{2} << 30); // sparse: nothing is written
             SetModified(huge, 1'700'000'000);
             SetModified(home.Write(InPrefix(kSteam, "3"), ""), 1'650'000'000);
             const fs::path proc = home.Path() / InPrefix(kFlatpak, "4");
             fs::create_directories(proc.parent_path());
             // Nothing sets a time on the link, and it is expected first, ahead of every file
             // given an older set time.
             fs::create_symlink("/proc/self/environ", proc);
         },
         {InPrefix(kFlatpak, "4") + ": the file is empty",
          InPrefix(kSteam, "2") + ": the file is 2.0 GiB, larger than the limit of 1.0 GiB",
          InPrefix(kSteam, "3") + ": the file is empty", InPrefix(kSteam, "1")}},
        {"a save without permission to read it",
         [&](const TempDir& home, HomeEnvironment&) {
             // A file with no permissions can only fail on read when the search runs without root,
             // hence the true at the end of this case.
             SetModified(home.Write(InPrefix(kSteam, "4711"), save), 1'600'000'000);
             fs::permissions(home.Write(InPrefix(kFlatpak, "4711"), save), fs::perms::none);
         },
         {InPrefix(kFlatpak, "4711") + ": Permission denied", InPrefix(kSteam, "4711")},
         true},
        {"more prefixes than are looked into: the highest game ids first",
         [&](const TempDir& home, HomeEnvironment&) {
             // Links, which the search follows like folders: removing
             // thousands of folders again is slow on some file systems.
             const fs::path compatdata = home.Path() / kSteam / "steamapps/compatdata";
             // Creates the shared compatdata folder that the links below go into.
             fs::create_directories(compatdata);
             // kMaxPrefixLookups + 2000 dangling links with ids from 100000 up, plus the two real
             // prefixes. Only kMaxPrefixLookups entries are looked into, starting from the highest
             // id, so 999999 is reached and 1 is not.
             for (std::size_t id = 0; id < kMaxPrefixLookups + 2000; ++id)
                 fs::create_directory_symlink("nowhere", compatdata / std::to_string(100000 + id));
             home.Write(InPrefix(kSteam, "999999"), save);
             home.Write(InPrefix(kSteam, "1"), save);
         },
         {InPrefix(kSteam, "999999")}},
        {"one file reached through ~/.steam/steam is listed once",
         [&](const TempDir& home, HomeEnvironment&) {
             // ~/.steam/steam is made a link to the native root, so the same file is reached by
             // two paths. It must be listed once, under the kSteam path.
             home.Write(InPrefix(kSteam, "4711"), save);
             fs::create_directories(home.Path() / ".steam");
             fs::create_directory_symlink(home.Path() / kSteam, home.Path() / ".steam/steam");
         },
         {InPrefix(kSteam, "4711")}},
        {"none", [&](const TempDir& home, HomeEnvironment&) { home.Write(kSteam + "/config/x", ""); }, {}},
        {"no home folder at all",
         [&](const TempDir& home, HomeEnvironment& environment) {
             // The save exists, but with no home folder in the environment nothing may be
             // searched.
             home.Write(InPrefix(kSteam, "4711"), save);
             environment.home.clear();
         },
         {}},
        {"pipes, a folder and a file where folders and saves belong are passed over",
         [&](const TempDir& home, HomeEnvironment&) {
             // A FIFO where a save belongs: a search that opened it for reading would block, so it
             // must be passed over by its type.
             const fs::path pipe = home.Path() / InPrefix(kSteam, "1");
             fs::create_directories(pipe.parent_path());
             // A failed ASSERT returns from this lambda only.
             ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
             // A folder stands where save 2 belongs, a plain file where the Flatpak compatdata
             // folder belongs, and a FIFO where libraryfolders.vdf belongs. Only save 3 is real.
             fs::create_directories(home.Path() / InPrefix(kSteam, "2"));
             home.Write(kFlatpak + "/steamapps/compatdata", "not a folder");
             fs::create_directories(home.Path() / kSteam / "steamapps");
             ASSERT_EQ(::mkfifo((home.Path() / kSteam / "steamapps/libraryfolders.vdf").c_str(), 0600), 0);
             home.Write(InPrefix(kSteam, "3"), save);
         },
         {InPrefix(kSteam, "3")}},
        {"an unreadable folder is skipped",
         [&](const TempDir& home, HomeEnvironment&) {
             // Closing the native compatdata hides its save and must not stop the search of the
             // Flatpak root.
             home.Write(InPrefix(kSteam, "4711"), save);
             home.Write(InPrefix(kFlatpak, "4711"), save);
             fs::permissions(home.Path() / kSteam / "steamapps/compatdata", fs::perms::none);
         },
         {InPrefix(kFlatpak, "4711")},
         true},
    };

    // Every case starts from a new temporary home with home and USER set; build may change either.
    for (const HomeCase& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir home;
        HomeEnvironment environment;
        environment.home = home.Path().string();
        environment.user = "alice";
        test.build(home, environment);
        const std::vector<FoundSave> found =
            test.asOrdinaryUser ? FindAsOrdinaryUser(environment, home.Path()) : FindSaveFiles(environment);
        std::vector<std::string> relative;
        for (const FoundSave& save : found)
            relative.push_back(save.path.lexically_relative(home.Path()).string() +
                               (save.problem.empty() ? "" : ": " + save.problem));
        EXPECT_EQ(relative, test.expected);
        // Let the temporary folder be removed again.
        std::error_code ignored;
        // Gives back access to the one folder a case may have closed, so that TempDir can delete
        // its contents. The error is ignored because most cases have no such folder. A file with
        // no permissions needs none to be removed, only write access to its folder.
        fs::permissions(home.Path() / kSteam / "steamapps/compatdata", fs::perms::owner_all, ignored);
    }
}

TEST(SaveSearch, OpensTheNewestSaveThatLoadsAndNamesTheNewerOnesThatDoNot)
{
    // The save holds one costume slot, "slot", so a load can be checked by its slot names.
    const std::string save = SaveFileText(InnerDocument({{"slot", CostumeRecord({{"characterKind", 1}})}}));
    const std::string wine = ".wine/drive_c/users/alice/" + kBelowUser;
    // A parser's message quotes the text it stopped at, here 100,000 bytes.
    const std::string unclosed = "{\"keys\": \"" + std::string(100000, 'x');
    // Each case builds saves and states which one must open and the exact status text.
    const struct
    {
        const char* name;
        std::function<void(const TempDir& home)> build;
        std::string opened; // relative to the home folder; empty: none loads
        std::string status; // with HOME written as "~"
        // When true, the status only starts as given and quotes at most a
        // readable length after it.
        bool quotesParser = false;
    } cases[] = {
        {"a newer save cut short",
         [&](const TempDir& home) {
             // The newer Wine save is cut off halfway through its text, so it fails to load and
             // the older native save opens.
             SetModified(home.Write(InPrefix(kSteam, "4711"), save), 1'600'000'000);
             SetModified(home.Write(wine, save.substr(0, save.size() / 2)), 1'700'000'000);
         },
         InPrefix(kSteam, "4711"),
         "Opened the save in Steam prefix 4711 in ~/.local/share/Steam. The newer one in Wine prefix ~/.wine, "
         "user alice could not be read: Incorrect Data Format: ",
         true},
        {"newer saves that are too large, empty, not costume data or from /proc",
         [&](const TempDir& home) {
             // Four saves newer than save 1 fail to load: 2 at 2 GiB, 3 empty, the Wine save with
             // valid structure but only "other" in it, and the link into /proc. The status counts
             // the four and names the newest of them, the /proc link.
             SetModified(home.Write(InPrefix(kSteam, "1"), save), 1'600'000'000);
             const fs::path huge = home.Write(InPrefix(kSteam, "2"), "");
             fs::resize_file(huge, std::uintmax_t{2} << 30);
             SetModified(huge, 1'700'000'000);
             SetModified(home.Write(InPrefix(kSteam, "3"), ""), 1'650'000'000);
             SetModified(home.Write(wine, SaveFileText({{"other", 1}})), 1'690'000'000);
             const fs::path proc = home.Path() / InPrefix(kFlatpak, "4");
             fs::create_directories(proc.parent_path());
             fs::create_symlink("/proc/self/environ", proc);
         },
         InPrefix(kSteam, "1"),
         "Opened the save in Steam prefix 1 in ~/.local/share/Steam. 4 newer saves could not be read; the newest, "
         "in Steam prefix 4 in ~/" + kFlatpak + ": the file is empty"},
        {"outside text is cut",
         [&](const TempDir& home) {
             SetModified(home.Write(InPrefix(kSteam, "1"), save), 1'600'000'000);
             // The parser's message would quote the whole 100,000-byte tail; quotesParser checks
             // that it is cut.
             SetModified(home.Write(wine, unclosed), 1'700'000'000);
         },
         InPrefix(kSteam, "1"),
         "Opened the save in Steam prefix 1 in ~/.local/share/Steam. The newer one in Wine prefix ~/.wine, user "
         "alice could not be read: Incorrect Data Format: ",
         true},
        {"the only save is broken",
         [&](const TempDir& home) { home.Write(wine, "{}"); },
         "",
         "The save in Wine prefix ~/.wine, user alice could not be read: Incorrect Data Format"},
        {"every save is broken",
         [&](const TempDir& home) {
             // Both saves fail, so nothing opens and the status gives the count 2 and the newest
             // failure.
             SetModified(home.Write(wine, "{}"), 1'700'000'000);
             SetModified(home.Write(InPrefix(kSteam, "1"), ""), 1'600'000'000);
         },
         "",
         "None of the 2 saves found could be read; the newest, in Wine prefix ~/.wine, user alice: Incorrect Data "
         "Format"},
        {"all good", [&](const TempDir& home) { home.Write(wine, save); }, wine,
         "Opened the save found at ~/" + wine},
        {"nothing", [&](const TempDir&) {}, "", "No save file was found. Use File > Open to choose costume.sav."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir home;
        HomeEnvironment environment;
        environment.home = home.Path().string();
        environment.user = "alice";
        test.build(home);
        // The found list arrives newest first; LoadNewestSave tries the saves in that order.
        const SaveChoice choice = LoadNewestSave(FindSaveFiles(environment));
        EXPECT_EQ(choice.loaded.has_value(), !test.opened.empty());
        if (choice.loaded) {
            EXPECT_EQ(choice.opened, home.Path() / test.opened);
            EXPECT_EQ(choice.loaded->slotNames, std::vector<std::string>{"slot"});
            EXPECT_TRUE(choice.loaded->stamp.present);
        }
        // DescribeSaveChoice takes the environment to write HOME as "~".
        const std::string status = DescribeSaveChoice(choice, environment);
        if (!test.quotesParser) {
            EXPECT_EQ(status, test.status);
        } else {
            // rfind(prefix, 0) returns 0 only when the status starts with the prefix.
            EXPECT_EQ(status.rfind(test.status, 0), 0u) << status;
            // More than 10 bytes of quote must follow, and at most 200, which proves the
            // 100,000-byte text was cut.
            EXPECT_GT(status.size(), test.status.size() + 10) << status;
            EXPECT_LE(status.size(), test.status.size() + 200) << status;
        }
    }

    // Each save is read whole at most once, and only so many are read.
    TempDir home;
    // No user is set here; only the prefix ids tell these saves apart.
    HomeEnvironment environment;
    environment.home = home.Path().string();
    SetModified(home.Write(InPrefix(kSteam, "1"), save), 1'600'000'000);
    // kMaxSaveLoads broken saves, at 1,700,000,000 + i, are all newer than the good one at
    // 1,600,000,000, so each of them is tried first.
    for (std::size_t i = 0; i < kMaxSaveLoads; ++i)
        SetModified(home.Write(InPrefix(kSteam, std::to_string(100 + i)), "{}"),
                    1'700'000'000 + static_cast<std::int64_t>(i));
    // After kMaxSaveLoads failed loads no more saves are tried, so the good one is never reached.
    EXPECT_FALSE(LoadNewestSave(FindSaveFiles(environment)).loaded);
    fs::remove(home.Path() / InPrefix(kSteam, "100"));
    // With 100 gone, kMaxSaveLoads - 1 broken saves stand before the good one, which is now within
    // the allowed number of loads.
    EXPECT_TRUE(LoadNewestSave(FindSaveFiles(environment)).loaded);
}

TEST(SaveSearch, HugeNewerSavesAreJudgedByTheirStartAndSkippedWhenTooSlowToRead)
{
    const std::string save = SaveFileText(InnerDocument({{"slot", CostumeRecord({{"characterKind", 1}})}}));
    const std::string wine = ".wine/drive_c/users/alice/" + kBelowUser;
    // Sparse files: hundreds of MiB that cost nothing on disk.
    const auto sparse = [](const TempDir& home, const std::string& at, const std::string& start, std::uintmax_t size) {
        const fs::path path = home.Write(at, start);
        fs::resize_file(path, size);
        return path;
    };
    const std::uintmax_t MiB = 1024 * 1024;
    const struct
    {
        const char* name;
        std::function<void(const TempDir& home)> build;
        std::string opened; // relative to the home folder; empty: none loads
        std::string status; // with HOME written as "~"
    } cases[] = {
        {"a newer save of 900 MiB of zeros",
         [&](const TempDir& home) {
             SetModified(home.Write(InPrefix(kSteam, "1"), save), 1'600'000'000);
             // 900 MiB is 943,718,400 bytes, below the 1 GiB size limit, so only the file's start
             // and the time allowed can decide. Zeros do not start the way a save does, so the
             // file is refused without being read whole.
             SetModified(sparse(home, wine, "", 900 * MiB), 1'700'000'000);
         },
         InPrefix(kSteam, "1"),
         "Opened the save in Steam prefix 1 in ~/.local/share/Steam. The newer one in Wine prefix ~/.wine, user "
         "alice could not be read: Incorrect Data Format: the file does not begin as a save file does"},
        {"a newer save that begins as one and goes on for 900 MiB",
         [&](const TempDir& home) {
             SetModified(home.Write(InPrefix(kSteam, "1"), save), 1'600'000'000);
             // This one does start like a save, so it can only be judged by reading on, which
             // takes longer than the 400 ms allowed.
             SetModified(sparse(home, wine, "\xEF\xBB\xBF \n{", 900 * MiB), 1'700'000'000);
         },
         InPrefix(kSteam, "1"),
         "Opened the save in Steam prefix 1 in ~/.local/share/Steam. The newer one in Wine prefix ~/.wine, user "
         "alice was skipped as too slow to read."},
        {"the only save is too slow to read",
         [&](const TempDir& home) { sparse(home, wine, "{", 900 * MiB); },
         "",
         "The save in Wine prefix ~/.wine, user alice was skipped as too slow to read. Use File > Open to choose it."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir home;
        HomeEnvironment environment;
        environment.home = home.Path().string();
        environment.user = "alice";
        test.build(home);
        // Far less than reading 900 MiB takes, far more than a small save.
        const SaveChoice choice = LoadNewestSave(FindSaveFiles(environment), std::chrono::milliseconds(400));
        // A save loads exactly when the case names one to open.
        EXPECT_EQ(choice.loaded.has_value(), !test.opened.empty());
        if (choice.loaded)
            EXPECT_EQ(choice.opened, home.Path() / test.opened);
        EXPECT_EQ(DescribeSaveChoice(choice, environment), test.status);
    }
}

TEST(SaveSearch, SettingsFolderAndPathsForMessages)
{
    HomeEnvironment environment;
    // The trailing slash must not give a doubled slash in the settings path.
    environment.home = "/home/alice/";
    EXPECT_EQ(SettingsFolder(environment), fs::path("/home/alice/.config/costume-editor"));
    // A relative XDG_CONFIG_HOME is ignored, and the folder stays under home/.config.
    environment.xdgConfigHome = "relative/ignored";
    EXPECT_EQ(SettingsFolder(environment), fs::path("/home/alice/.config/costume-editor"));
    environment.xdgConfigHome = "/tmp/config";
    EXPECT_EQ(SettingsFolder(environment), fs::path("/tmp/config/costume-editor"));
    // With no home and no config folder, SettingsFolder gives an empty path.
    EXPECT_EQ(SettingsFolder(HomeEnvironment{}), fs::path());

    EXPECT_EQ(PathForDisplay("/home/alice/.wine/x/costume.sav", environment), "~/.wine/x/costume.sav");
    // The home prefix is only replaced at a folder boundary: "/home/alicex" is not inside
    // "/home/alice/".
    EXPECT_EQ(PathForDisplay("/home/alicex/costume.sav", environment), "/home/alicex/costume.sav");
    // The home folder itself is shown in full, not as "~".
    EXPECT_EQ(PathForDisplay("/home/alice", environment), "/home/alice");
}

// Each text must give the listed library paths; parsing stops at the first place where the
// structure breaks, and keeps what it read before.
TEST(SteamLibraryFolders, ReadsPathsAndStopsWhereTheTextDoesNotHoldTogether)
{
    using Paths = std::vector<std::string>;
    const struct
    {
        const char* text;
        Paths expected;
    } cases[] = {
        {R"("libraryfolders" { "0" { "path" "/a" "label" "" "apps" { "1" "2" } } "1" { "Path" "/b c" } })",
         std::vector<std::string>{"/a", "/b c"}},
        // The older layout: numbered values in the outer block.
        {R"("LibraryFolders" { "TimeNextStatsReport" "1" "ContentStatsID" "-2" "1" "/mnt/games" "2" "/mnt/more" })",
         std::vector<std::string>{"/mnt/games", "/mnt/more"}},
        {"// comment\n\"libraryfolders\" { \"0\" { \"path\" \"/a\\\\b\\\"c\" [$LINUX] } }",
         std::vector<std::string>{"/a\\b\"c"}},
        // Bare words, relative paths dropped, duplicates once.
        {"libraryfolders { 0 { path /a } 1 { path games } 2 { path /a } }", std::vector<std::string>{"/a"}},
        {"", std::vector<std::string>{}},
        // What was read before the text stops holding together is kept.
        {R"("libraryfolders" { "0" { "path" "/a" } "1" { "path" "/b })", Paths{"/a"}},
        {R"("libraryfolders" { "0" { "path" "/a" } )", Paths{"/a"}},
        {R"("libraryfolders" { "0" { "path" "/a" } } } "x" { "path" "/b" })", Paths{"/a"}},
        {R"("libraryfolders" { "0" { "path" "/a" } "1" { "path" } "2" { "path" "/c" } })", Paths{"/a"}},
        {R"({ "path" "/a" })", Paths{}},
        {"\"libraryfolders\" { \"0\" { \"path\"", Paths{}},
    };
    // SCOPED_TRACE prints the text of a failing case.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(ParseLibraryFolderPaths(test.text), test.expected);
    }

    // Forty nested blocks around a path; the path at that depth is not returned, while "/outer",
    // read before, is kept.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "\"k\" { ";
    deep += "\"path\" \"/a\" ";
    for (int i = 0; i < 40; ++i)
        deep += "} ";
    EXPECT_EQ(ParseLibraryFolderPaths("\"0\" { \"path\" \"/outer\" } " + deep), Paths{"/outer"});

    // One hundred libraries; the result is cut to kMaxSteamLibraries paths.
    std::string many = "\"libraryfolders\" {";
    for (int i = 0; i < 100; ++i)
        many += " \"" + std::to_string(i) + "\" { \"path\" \"/l" + std::to_string(i) + "\" }";
    many += " }";
    EXPECT_EQ(ParseLibraryFolderPaths(many).size(), kMaxSteamLibraries);
    // "/" plus kMaxLibraryPathBytes letters is one byte over the limit, so the path is dropped.
    EXPECT_EQ(ParseLibraryFolderPaths("x { path \"/" + std::string(kMaxLibraryPathBytes, 'a') + "\" }"),
              std::vector<std::string>{});
}

} // namespace
