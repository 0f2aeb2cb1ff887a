// costume-tool writes only where the user said: never through a link planted
// in the picture folder, never over a save file the user may not write, and
// without taking a save file away from its owner; the commands that change
// the slot list write only the save file a link names and its own copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "support/Fixtures.h"
#include "support/OtherUser.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct ToolRun
{
    int status;
    std::string out;
    std::string err;
};

ToolRun Tool(const std::vector<std::string>& args, const ToolOptions& options = {})
{
    std::ostringstream out, err;
    const int status = RunCostumeTool(args, out, err, options);
    return {status, out.str(), err.str()};
}

// Runs costume-tool as the user "nobody"; stdout and stderr go to `report`.
int ToolAsNobody(std::vector<std::string> args, const fs::path& report)
{
    args.insert(args.begin(), COSTUME_TOOL_PATH);
    return RunProgram(args, report, {}, true);
}

// Every entry below a folder, links as "-> target", to see what changed.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            entries[name] = ReadAll(entry.path());
        else
            entries[name] = "<folder>";
    }
    return entries;
}

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

std::string SaveText()
{
    return SaveFileText(InnerDocument(
        {{"Player000", CostumeRecord({{"characterKind", 2}}, true, QuadrantPngBase64(2, 2, kRed, kBlue, kRed, kBlue))}}));
}

} // namespace

TEST(CostumeToolLinks, NothingOutsideTheFolderIsEverWritten)
{
    struct Case
    {
        const char* what;
        const char* link; // where the link at DIR/Player000.png points, relative to DIR
        bool planted;     // made between the tool's check and its write
    };
    const Case cases[] = {
        {"a link to a file outside", "../outside/precious.txt", false},
        {"a link to nothing outside", "../outside/new.txt", false},
        {"a link to a file outside, planted", "../outside/precious.txt", true},
        {"a link to nothing outside, planted", "../outside/new.txt", true},
    };
    for (const Case& c : cases) {
        for (const char* command : {"export-all", "export"}) {
            for (const bool force : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + ", " + command + (force ? " --force" : ""));
                TempDir dir;
                const fs::path save = dir.Write("costume.sav", SaveText());
                const fs::path folder = dir.Path() / "pictures";
                const fs::path picture = folder / "Player000.png";
                dir.Write("outside/precious.txt", "precious");
                fs::create_directory(folder);
                if (!c.planted)
                    fs::create_symlink(c.link, picture);
                const auto outsideBefore = Snapshot(dir.Path() / "outside");

                ToolOptions options;
                int hooks = 0;
                options.beforePlacingPicture = [&](const std::string& path) {
                    ++hooks;
                    EXPECT_EQ(path, picture.string());
                    if (c.planted)
                        fs::create_symlink(c.link, picture);
                };
                std::vector<std::string> args = {command};
                if (force)
                    args.push_back("--force");
                args.push_back(save.string());
                if (std::string(command) == "export")
                    args.insert(args.end(), {"Player000", picture.string()});
                else
                    args.push_back(folder.string());
                const ToolRun run = Tool(args, options);

                EXPECT_EQ(Snapshot(dir.Path() / "outside"), outsideBefore);
                EXPECT_FALSE(fs::exists(dir.Path() / "outside/new.txt"));
                EXPECT_EQ(ReadAll(dir.Path() / "costume.sav"), SaveText());
                if (force) {
                    // The link itself is replaced by the picture.
                    EXPECT_EQ(run.status, kExitOk) << run.err;
                    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(picture)));
                    EXPECT_EQ(ReadAll(picture).substr(1, 3), "PNG");
                } else {
                    EXPECT_EQ(run.status, kExitFailed);
                    EXPECT_NE(run.err.find("exists"), std::string::npos) << run.err;
                    EXPECT_TRUE(fs::is_symlink(picture));
                    EXPECT_EQ(fs::read_symlink(picture), c.link);
                }
                // Nothing else in the folder: no temporary file left behind.
                EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
                EXPECT_EQ(hooks, c.planted || force ? 1 : 0);
            }
        }
    }
}

TEST(CostumeToolImport, AFileTheUserMayNotWriteIsRefusedBeforeAnythingIsWritten)
{
    unsigned uid, gid;
    if (!CanRunAsNobody(uid, gid))
        GTEST_SKIP() << "needs root, runuser and the user nobody";
    TempDir dir;
    const fs::path save = dir.Write("player/costume.sav", SaveText());
    const fs::path picture = dir.Path() / "player/look.png";
    ASSERT_EQ(Tool({"export", save.string(), "Player000", picture.string()}).status, kExitOk);
    // The player's own folder and file; the file made read-only.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
    for (const fs::path& path : {save.parent_path(), save, picture})
        ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    fs::permissions(save, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = Snapshot(save.parent_path());

    const fs::path report = dir.Path() / "report";
    const int status = ToolAsNobody({"import", save.string(), "Player000", picture.string()}, report);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    EXPECT_NE(ReadAll(report).find("Access Denied"), std::string::npos) << ReadAll(report);
    EXPECT_EQ(Snapshot(save.parent_path()), before) << "no .bak, no temporary file, the file byte-identical";
}

TEST(CostumeToolImport, KeepsTheOwnerOfTheSaveFile)
{
    unsigned uid, gid;
    if (!CanRunAsNobody(uid, gid))
        GTEST_SKIP() << "needs root, runuser and the user nobody";
    TempDir dir;
    const fs::path save = dir.Write("costume.sav", SaveText());
    const fs::path picture = dir.Path() / "look.png";
    ASSERT_EQ(Tool({"export", save.string(), "Player000", picture.string()}).status, kExitOk);

    // Root imports into the player's file: it stays the player's.
    ASSERT_EQ(::chown(save.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(save.c_str(), 0600), 0);
    ToolRun run = Tool({"import", save.string(), "Player000", picture.string()});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    struct stat info {};
    ASSERT_EQ(::stat(save.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, uid);
    EXPECT_EQ(info.st_gid, gid);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // The player imports into root's file that all may write: it cannot stay
    // root's, and the tool says so.
    ASSERT_EQ(::chown(save.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(save.c_str(), 0666), 0);
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(picture, fs::perms::owner_read | fs::perms::others_read);
    const fs::path report = dir.Path() / "report";
    const int status = ToolAsNobody({"import", save.string(), "Player000", picture.string()}, report);
    EXPECT_EQ(status, 0) << ReadAll(report);
    EXPECT_NE(ReadAll(report).find("but the file now belongs to nobody:"), std::string::npos) << ReadAll(report);
}

// DIR is looked up once: when another program renames it and puts a link to
// somewhere else in its place during the run, every picture still lands in
// the folder the run began with, and nothing outside changes.
TEST(CostumeToolLinks, ExportAllKeepsToTheFolderItBeganWith)
{
    const std::string save = SaveFileText(InnerDocument({
        {"Player000", CostumeRecord({{"characterKind", 2}}, true, QuadrantPngBase64(2, 2, kRed, kBlue, kRed, kBlue))},
        {"Player001", CostumeRecord({{"characterKind", 2}}, true, QuadrantPngBase64(2, 2, kBlue, kRed, kRed, kBlue))},
        {"Player002", CostumeRecord({{"characterKind", 2}}, true, QuadrantPngBase64(2, 2, kBlue, kBlue, kRed, kRed))},
    }));
    for (const bool force : {false, true}) {
        for (const bool made : {false, true}) {
            SCOPED_TRACE(std::string(force ? "--force" : "no --force") + (made ? ", folder made by the run" : ""));
            TempDir dir;
            const fs::path file = dir.Write("costume.sav", save);
            const fs::path folder = dir.Path() / "pictures";
            const fs::path moved = dir.Path() / "pictures.moved";
            dir.Write("outside/Player001.png", "precious");
            if (!made)
                fs::create_directory(folder);
            const auto outsideBefore = Snapshot(dir.Path() / "outside");
            ToolOptions options;
            int hooks = 0;
            options.beforePlacingPicture = [&](const std::string&) {
                if (++hooks == 1) {
                    fs::rename(folder, moved);
                    fs::create_directory_symlink(dir.Path() / "outside", folder);
                }
            };
            std::vector<std::string> args = {"export-all"};
            if (force)
                args.push_back("--force");
            args.insert(args.end(), {file.string(), folder.string()});
            const ToolRun run = Tool(args, options);
            EXPECT_EQ(run.status, kExitOk) << run.err;
            EXPECT_EQ(hooks, 3);
            EXPECT_EQ(Snapshot(dir.Path() / "outside"), outsideBefore);
            std::vector<std::string> pictures;
            for (const auto& entry : fs::directory_iterator(moved))
                pictures.push_back(entry.path().filename().string());
            std::sort(pictures.begin(), pictures.end());
            EXPECT_EQ(pictures, (std::vector<std::string>{"Player000.png", "Player001.png", "Player002.png"}));
        }
    }
}

// Root's file in a folder like /tmp, which all may write: another user's
// import is refused as a save there would be, and leaves nothing behind.
TEST(CostumeToolImport, AStickyFolderThatRefusesTheReplaceGetsNoCopy)
{
    unsigned uid, gid;
    if (!CanRunAsNobody(uid, gid))
        GTEST_SKIP() << "needs root, runuser and the user nobody";
    TempDir dir;
    const fs::path save = dir.Write("shared/costume.sav", SaveText());
    const fs::path picture = dir.Path() / "look.png";
    ASSERT_EQ(Tool({"export", save.string(), "Player000", picture.string()}).status, kExitOk);
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(save.parent_path(), fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(picture, fs::perms::owner_read | fs::perms::others_read);
    const auto before = Snapshot(save.parent_path());

    const fs::path report = dir.Path() / "report";
    const int status = ToolAsNobody({"import", save.string(), "Player000", picture.string()}, report);
    EXPECT_EQ(status, kExitFailed) << ReadAll(report);
    EXPECT_NE(ReadAll(report).find("lets only the file's owner (root) replace it"), std::string::npos)
        << ReadAll(report);
    EXPECT_EQ(Snapshot(save.parent_path()), before) << "no .bak, no temporary file, the file byte-identical";
}

// The game saves by renaming its file over costume.sav while an import runs:
// at the import's check, while the safety copy is made, or in the last
// instant before the replace. The game's file stays, the tool says why and
// fails, and nothing is left behind.
TEST(CostumeToolImport, AGameSaveDuringTheImportIsNeverReplaced)
{
    for (const char* at : {"open 2", "open 3", "replace", ""}) {
        SCOPED_TRACE(*at ? at : "no game");
        TempDir dir;
        const fs::path save = dir.Write("game/costume.sav", SaveText());
        const fs::path picture = dir.Path() / "look.png";
        ASSERT_EQ(Tool({"export", save.string(), "Player000", picture.string()}).status, kExitOk);
        const fs::path game = dir.Write("game-new", SaveText() + " ");
        const fs::path report = dir.Path() / "report";
        const int status = RunProgram({COSTUME_TOOL_PATH, "import", save.string(), "Player000", picture.string()},
                                      report,
                                      {std::string("LD_PRELOAD=") + FAULT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0",
                                       "GAME_RENAME_FROM=" + game.string(), "GAME_RENAME_TO=" + save.string(),
                                       std::string("GAME_RENAME_AT=") + at});
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(save.parent_path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        if (*at) {
            EXPECT_EQ(status, kExitFailed) << ReadAll(report);
            EXPECT_NE(ReadAll(report).find("changed on disk since it was read"), std::string::npos) << ReadAll(report);
            EXPECT_EQ(ReadAll(save), SaveText() + " ");
            EXPECT_EQ(left, std::vector<std::string>{"costume.sav"});
        } else {
            EXPECT_EQ(status, kExitOk) << ReadAll(report);
            EXPECT_EQ(left, (std::vector<std::string>{"costume.sav", "costume.sav.bak"}));
        }
    }
}

namespace {

// A save file of two slots, a costume picture and an import file, in `folder`.
std::string TwoSlotSave()
{
    return SaveFileText(InnerDocument({{"Player000", CostumeRecord({{"characterKind", 1}})},
                                       {"Player001", CostumeRecord({{"characterKind", 2}})}}));
}

std::vector<std::vector<std::string>> SlotListCommands(const fs::path& save, const fs::path& folder)
{
    const std::string picture = (folder / "look.png").string(), from = (folder / "from.sav").string();
    return {{"add", save.string(), picture},
            {"remove", save.string(), "Player001"},
            {"move", save.string(), "Player001", "1"},
            {"transfer", save.string(), from, "Player000"}};
}

void WriteSlotListInputs(const TempDir& dir, const fs::path& folder)
{
    dir.Write(folder / "look.png",
              PngWithChunksAtEnd({TextChunk("cPRp", R"({"characterKind":4})"), TextChunk("rJHo", "1"),
                                  TextChunk("tMNl", ShownThumbnailBase64())}));
    dir.Write(folder / "from.sav", TwoSlotSave());
}

} // namespace

// The save file named through a link, and a link planted where its safety
// copy goes: the file the link names is replaced, the links stay links, and
// nothing they point to outside is written.
TEST(CostumeToolSlotList, WritesOnlyTheRealFileAndItsCopy)
{
    for (std::size_t i = 0; i < 4; ++i) {
        TempDir dir;
        const fs::path real = dir.Write("real/costume.sav", TwoSlotSave());
        const fs::path save = dir.Path() / "costume.sav";
        fs::create_symlink(real, save);
        dir.Write("outside/precious", "precious");
        fs::create_symlink(dir.Path() / "outside/precious", dir.Path() / "real/costume.sav.bak");
        WriteSlotListInputs(dir, "inputs");

        const std::vector<std::string> command = SlotListCommands(save, dir.Path() / "inputs")[i];
        SCOPED_TRACE(command[0]);
        const ToolRun run = Tool(command);
        ASSERT_EQ(run.status, kExitOk) << run.err;
        EXPECT_TRUE(fs::is_symlink(save));
        EXPECT_NE(ReadAll(real), TwoSlotSave());
        EXPECT_EQ(ReadAll(dir.Path() / "outside/precious"), "precious");
        EXPECT_FALSE(fs::is_symlink(dir.Path() / "real/costume.sav.bak"));
        EXPECT_EQ(ReadAll(dir.Path() / "real/costume.sav.bak"), TwoSlotSave());
    }
}

TEST(CostumeToolSlotList, AFileTheUserMayNotWriteIsRefusedBeforeAnythingIsWritten)
{
    unsigned uid, gid;
    if (!CanRunAsNobody(uid, gid))
        GTEST_SKIP() << "needs root, runuser and the user nobody";
    TempDir dir;
    const fs::path save = dir.Write("player/costume.sav", TwoSlotSave());
    WriteSlotListInputs(dir, "player");
    // The player's own folder and files; the save file made read-only.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
    for (const auto& entry : fs::directory_iterator(save.parent_path()))
        ASSERT_EQ(::chown(entry.path().c_str(), uid, gid), 0);
    ASSERT_EQ(::chown(save.parent_path().c_str(), uid, gid), 0);
    fs::permissions(save, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = Snapshot(save.parent_path());

    for (const auto& args : SlotListCommands(save, save.parent_path())) {
        SCOPED_TRACE(args[0]);
        const fs::path report = dir.Path() / "report";
        const int status = ToolAsNobody(args, report);
        EXPECT_EQ(status, kExitFailed) << ReadAll(report);
        EXPECT_NE(ReadAll(report).find("Access Denied"), std::string::npos) << ReadAll(report);
        EXPECT_EQ(Snapshot(save.parent_path()), before) << "no .bak, no temporary file, the file byte-identical";
    }
}
