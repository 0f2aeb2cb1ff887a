// costume-tool's commands that change the slot list (add, remove, move,
// transfer): each on a real file, checked against the exact bytes the
// editor's Save would write, the safety copy, the report and the exit status.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "core/savefile/SlotNaming.h"
#include "support/Fixtures.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Records differ only in height, so kA to kD are distinct and their order shows in the saved
// bytes.
json Slot(int height)
{
    return CostumeRecord({{"characterKind", 1}, {"height", height}});
}

const json kA = Slot(1), kB = Slot(2), kC = Slot(3), kD = Slot(4);
const json kX = CostumeRecord({{"characterKind", 3}, {"hat", "red"}});
// A characterKind given as an array is saved as 0 after transfer, as the transfer case expects
// through kZNormalised.
const json kZ = CostumeRecord({{"characterKind", json::array()}});
const json kZNormalised = CostumeRecord({{"characterKind", 0}});

const std::string kThumbnail = ShownThumbnailBase64();

// The tail value tells the two pictures apart. Pictured(tail) is the record add is expected to
// save for Picture(tail): allowR15Mode false, the chunk's costume, and the same thumbnail.
std::string Picture(int tail)
{
    return PngWithChunksAtEnd({TextChunk("cPRp", R"({"characterKind":4,"tail":)" + std::to_string(tail) + "}"),
                               TextChunk("rJHo", "0"), TextChunk("tMNl", kThumbnail)});
}

json Pictured(int tail)
{
    return {{"allowR15Mode", false},
            {"costumeParameter", {{"characterKind", 4}, {"tail", tail}}},
            {"base64ThumbnailImage", kThumbnail}};
}

// The bytes the editor's Save writes for these records in list order.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // Maps each file name to its contents, so comparing snapshots catches any extra safety copy,
    // temporary file or changed byte.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadAll(entry.path());
    return files;
}

struct Case
{
    const char* what;
    std::vector<std::string> args; // "@" stands for the test's folder
    int status;
    std::vector<json> saved; // the records in list order afterwards; none: not written
    std::string out;         // "@" for the folder again
    std::string errPart;     // empty: nothing on standard error
};

// Four slots a to d in this order. Every case starts from it, and after a write the .bak must
// equal it.
const std::string kOriginal = SaveFileText(InnerDocument({{"a", kA}, {"b", kB}, {"c", kC}, {"d", kD}}));

// Worked orders: add names new slots after the four existing ones (Player004, Player005); remove
// reports in list order (b then d) whatever order it is given; moving a to 3 gives B C A D;
// transfer follows from.sav's order (x before z) despite the arguments "z x". Every failing or
// usage case writes nothing.
const std::vector<Case> kCases = {
    {"add two pictures", {"add", "@/costume.sav", "@/one.png", "@/two.png"}, kExitOk,
     {kA, kB, kC, kD, Pictured(1), Pictured(2)}, "@/one.png\tPlayer004\n@/two.png\tPlayer005\n", ""},
    {"add past a broken picture", {"add", "@/costume.sav", "@/broken.png", "@/two.png"}, kExitWarnings,
     {kA, kB, kC, kD, Pictured(2)}, "@/two.png\tPlayer004\n", "cannot add @/broken.png: Decoder Error"},
    {"add only broken pictures", {"add", "@/costume.sav", "@/broken.png", "@/none.png"}, kExitFailed, {}, "",
     "nothing added"},
    {"remove two slots", {"remove", "@/costume.sav", "d", "b"}, kExitOk, {kA, kC}, "b\nd\n", ""},
    {"remove a slot that is not there", {"remove", "@/costume.sav", "a", "q"}, kExitFailed, {}, "",
     "no slot named q"},
    {"move to the top", {"move", "@/costume.sav", "d", "1"}, kExitOk, {kD, kA, kB, kC}, "d\t1\n", ""},
    {"move down", {"move", "@/costume.sav", "a", "3"}, kExitOk, {kB, kC, kA, kD}, "a\t3\n", ""},
    {"move past the end", {"move", "@/costume.sav", "a", "5"}, kExitFailed, {}, "", "from 1 to 4"},
    {"move to no number", {"move", "@/costume.sav", "a", "1st"}, kExitFailed, {}, "", "not a place in the list"},
    {"transfer in the import file's order", {"transfer", "@/costume.sav", "@/from.sav", "z", "x"}, kExitOk,
     {kA, kB, kC, kD, kX, kZNormalised}, "x\tPlayer004\nz\tPlayer005\n", ""},
    {"transfer of a slot that is not there", {"transfer", "@/costume.sav", "@/from.sav", "x", "a"}, kExitFailed,
     {}, "", "no slot named a"},
    {"a dry run writes nothing", {"remove", "--dry-run", "@/costume.sav", "a"}, kExitOk, {}, "a\n",
     "dry run: @/costume.sav was not written"},
    {"standard input is no file to write", {"remove", "-", "a"}, kExitUsage, {}, "",
     "remove: FILE must name the save file"},
    {"add without pictures", {"add", "@/costume.sav"}, kExitUsage, {}, "", "add: expected"},
    {"move with two slots", {"move", "@/costume.sav", "a", "b", "1"}, kExitUsage, {}, "", "move: expected"},
};

// Makes gtest print the case's description in failure messages instead of the raw struct bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class SlotCommandTest : public ::testing::TestWithParam<Case>
{
};

// Replaces every '@' character, not just a leading one, with the folder path. This lets report and
// error texts such as "cannot add @/broken.png" be matched too.
std::string InFolder(const std::string& text, const fs::path& folder)
{
    std::string result;
    for (const char c : text)
        result += c == '@' ? folder.string() : std::string(1, c);
    return result;
}

TEST_P(SlotCommandTest, WritesWhatTheEditorWouldSave)
{
    const Case& c = GetParam();
    TempDir dir;
    const fs::path save = dir.Write("costume.sav", kOriginal);
    dir.Write("from.sav", SaveFileText(InnerDocument({{"x", kX}, {"y", kA}, {"z", kZ}})));
    dir.Write("one.png", Picture(1));
    dir.Write("two.png", Picture(2));
    dir.Write("broken.png", "not a png");
    // Taken after all fixtures are written, so a case that writes nothing leaves an equal map.
    const auto before = Snapshot(dir.Path());

    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(InFolder(arg, dir.Path()));
    std::ostringstream out, err;
    const int status = RunCostumeTool(args, out, err);

    EXPECT_EQ(status, c.status) << err.str();
    EXPECT_EQ(out.str(), InFolder(c.out, dir.Path()));
    // An empty errPart demands that standard error be empty, not merely unmatched.
    if (c.errPart.empty()) {
        EXPECT_EQ(err.str(), "");
    } else {
        EXPECT_NE(err.str().find(InFolder(c.errPart, dir.Path())), std::string::npos) << err.str();
    }
    // No saved records means the whole folder must be unchanged. Otherwise the file must hold
    // exactly the editor's bytes, and the .bak must hold the original.
    if (c.saved.empty()) {
        EXPECT_EQ(Snapshot(dir.Path()), before) << "nothing written, no safety copy";
    } else {
        EXPECT_EQ(ReadAll(save), SavedFileText(c.saved));
        EXPECT_EQ(ReadAll(dir.Path() / "costume.sav.bak"), kOriginal);
    }
}

// Test names may hold only letters, digits and underscores, so "add two pictures" becomes
// "add_two_pictures". The cast to unsigned char keeps isalnum defined for non-ASCII bytes.
INSTANTIATE_TEST_SUITE_P(Commands, SlotCommandTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// --json reports each picture, slot or move for scripts, the same in a dry run.
TEST(SlotCommandJson, ReportsEachEntry)
{
    TempDir dir;
    json slots = json::object();
    // Fills the file one short of kSlotLimit, so exactly one picture fits: broken is refused, one
    // is added, and two is left out.
    for (std::size_t i = 0; i < kSlotLimit - 1; ++i) {
        char name[32];
        // %03zu zero-pads to three digits, e.g. Player007.
        std::snprintf(name, sizeof name, "Player%03zu", i);
        slots[name] = kA;
    }
    const fs::path save = dir.Write("costume.sav", SaveFileText(InnerDocument(slots)));
    const std::string one = dir.Write("one.png", Picture(1)).string();
    const std::string broken = dir.Write("broken.png", "not a png").string();
    const std::string two = dir.Write("two.png", Picture(2)).string();

    // The dry run goes first because the real run fills the last slot; in the other order, the dry
    // run would find no room.
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "written");
        std::vector<std::string> args = {"add", "--json", save.string(), broken, one, two};
        if (dryRun)
            args.insert(args.begin() + 1, "--dry-run");
        std::ostringstream out, err;
        EXPECT_EQ(RunCostumeTool(args, out, err), kExitWarnings) << err.str();
        json report = json::parse(out.str());
        // The refusal reason comes from the picture decoder, so it is checked to be a string and
        // then masked before the whole report is compared.
        ASSERT_TRUE(report["pictures"][0]["reason"].is_string());
        report["pictures"][0]["reason"] = "?";
        EXPECT_EQ(report, json({{"file", save.string()},
                                {"dryRun", dryRun},
                                {"written", !dryRun},
                                {"slotCount", kSlotLimit},
                                {"pictures",
                                 {{{"picture", broken}, {"status", "refused"}, {"reason", "?"}},
                                  {{"picture", one}, {"status", "added"}, {"savedAs", "Player998"}, {"position", 999}},
                                  {{"picture", two}, {"status", "left out"}}}}}));
        EXPECT_NE(err.str().find("1 picture left out"), std::string::npos) << err.str();
        // A safety copy appears only when the file is really written.
        EXPECT_EQ(fs::exists(dir.Path() / "costume.sav.bak"), !dryRun);
    }

    std::ostringstream out, err;
    // Runs after the real add, so Player998 exists at position 999. Moved to position 1, it is
    // reported as saved under Player000.
    ASSERT_EQ(RunCostumeTool({"move", "--json", save.string(), "Player998", "1"}, out, err), kExitOk) << err.str();
    EXPECT_EQ(json::parse(out.str())["moved"],
              json({{"slot", "Player998"}, {"from", 999}, {"savedAs", "Player000"}, {"position", 1}}));
}

} // namespace
