/*
 * Tests making a copy of a costume save. BuildSaveData takes the records named in a key list out
 * of CostumeSaveData's dictionary and renames them Player000, Player001 and so on by list
 * position. SerialiseSaveFile writes the two-layer text, whose first value holds the inner
 * document as a string. The slot naming helpers pick unused names and readable labels.
 * SaveWithSafetyCopy writes the target after first copying the file it replaces to a .bak beside
 * it, and the caller's made flag, kept between saves of one opened file, limits that copy to once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/SaveBackup.h"
#include "core/savefile/SaveCopy.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"
#include "support/Fixtures.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const json kB = CostumeRecord({{"characterKind", 2}, {"hat", "Red Hat"}});
const json kNew = {{"allowR15Mode", true}, {"costumeParameter", {{"characterKind", 0}}}};
// The non-ASCII key and the value holding a space check that such text survives serialising and
// reading back.
const json kA = CostumeRecord({{"characterKind", 1}, {"名前", "ü x"}}, false);

struct CopyCase
{
    const char* name;
    json dictionary;
    std::vector<std::string> keys;
    // nullptr here means the copy's dictionary is null rather than an empty object.
    json written; // the dictionary the file holds
};

TEST(BuildSaveData, RenumbersTheListedRecordsByPosition)
{
    // No case's key list names "unlisted", so no copy may hold it.
    const json all = {{"b", kB}, {"NewSlot001", kNew}, {"a", kA}, {"unlisted", kA}};
    // An empty key list yields a null dictionary even when the input holds records; the key with a
    // NUL shows that keys match as whole byte strings.
    const CopyCase cases[] = {
        {"list order b, NewSlot001, a", all, {"b", "NewSlot001", "a"},
         {{"Player000", kB}, {"Player001", kNew}, {"Player002", kA}}},
        {"moved", all, {"a", "b"}, {{"Player000", kA}, {"Player001", kB}}},
        {"empty list", all, {}, nullptr},
        {"empty list, null dictionary", nullptr, {}, nullptr},
        {"key with NUL and spaces", {{std::string("a\0 b", 4), kB}}, {std::string("a\0 b", 4)},
         {{"Player000", kB}}},
    };
    for (const auto& c : cases) {
        CostumeSaveData data;
        data.saveFileVersion = 9;
        data.dictionary = c.dictionary;
        // Comparing with a snapshot taken before the call shows BuildSaveData leaves its input
        // untouched.
        const json before = data.dictionary;
        const CostumeSaveData copy = BuildSaveData(data, c.keys);
        EXPECT_EQ(copy.saveFileVersion, 9u) << c.name;
        EXPECT_EQ(copy.dictionary, c.written) << c.name;
        EXPECT_EQ(data.dictionary, before) << c.name << ": the document must stay as it was";
        // The written text reads back as the same dictionary: spaces and
        // non-ASCII text survive.
        const json outer = json::parse(SerialiseSaveFile(copy));
        // values[0] is a JSON string holding the inner document, so it is parsed a second time to
        // reach the dictionary.
        EXPECT_EQ(json::parse(outer["values"][0].get<std::string>())["dictionary"], c.written) << c.name;
    }
}

TEST(BuildSaveData, PlayerNamesGrowPastThreeDigits)
{
    EXPECT_EQ(PlayerSlotName(0), "Player000");
    EXPECT_EQ(PlayerSlotName(42), "Player042");
    EXPECT_EQ(PlayerSlotName(999), "Player999");
    // Names are padded to three digits but never wrap: 1000 gives four digits.
    EXPECT_EQ(PlayerSlotName(1000), "Player1000");
}

TEST(BuildSaveData, KeepsUnknownMembersAndNeverAddsARecord)
{
    CostumeSaveData data;
    data.saveFileVersion = 3;
    data.dictionary = {{"a", kA}};
    data.otherInnerMembers = {{"innerExtra", {1, 2}}};
    data.otherOuterMembers = {{"outerExtra", "x y"}};
    // Unknown members of both layers, and values after the first, must reach the copy unchanged.
    data.otherValues = {"second"};
    const CostumeSaveData copy = BuildSaveData(data, {"a"});
    const json outer = json::parse(SerialiseSaveFile(copy));
    EXPECT_EQ(outer["outerExtra"], "x y");
    EXPECT_EQ(outer["values"][1], "second");
    EXPECT_EQ(json::parse(outer["values"][0].get<std::string>())["innerExtra"], json({1, 2}));

    // A key that names no record is an error, never a new null record.
    EXPECT_ANY_THROW(BuildSaveData(data, {"missing"}));
    // The failed lookup must not leave a null member behind in the source dictionary.
    EXPECT_FALSE(data.dictionary.contains("missing"));
}

TEST(BuildSaveData, OneAddedSlotGivesTheExactLine)
{
    CostumeSaveData data;
    data.saveFileVersion = 7;
    json shown = kNew;
    shown["base64ThumbnailImage"] = nullptr; // showing the new slot adds it
    data.dictionary = {{"NewSlot001", shown}};
    // Members come out sorted and without spaces: keys before values, dictionary before
    // saveFileVersion, and in the record allowR15Mode, base64ThumbnailImage, costumeParameter; the
    // slot is renamed Player000.
    EXPECT_EQ(SerialiseSaveFile(BuildSaveData(data, {"NewSlot001"})),
              R"({"keys":["costume"],"values":["{\"dictionary\":{\"Player000\":{\"allowR15Mode\":true,)"
              R"(\"base64ThumbnailImage\":null,\"costumeParameter\":{\"characterKind\":0}}},)"
              R"(\"saveFileVersion\":7}"]})");
}

TEST(SlotNaming, NewNamesSkipTakenOnesAndLabelsStayReadable)
{
    struct NameCase
    {
        const char* prefix;
        std::uint32_t counter;
        json dictionary;
        std::string name;
        std::uint32_t counterAfter;
    };
    // The counter goes up before each try and taken names are skipped: from 0 with NewSlot001 and
    // NewSlot002 taken, the result is NewSlot003 and the counter ends at 3. Only a full name
    // counts as taken, so NewSlot002 does not block Import002, and 999 moves on to NewSlot1000.
    const NameCase names[] = {
        {"NewSlot", 0, nullptr, "NewSlot001", 1},
        {"NewSlot", 0, {{"NewSlot001", kA}, {"NewSlot002", kA}}, "NewSlot003", 3},
        {"Import", 1, {{"NewSlot002", kA}}, "Import002", 2},
        {"NewSlot", 999, json::object(), "NewSlot1000", 1000},
    };
    for (const auto& c : names) {
        std::uint32_t counter = c.counter;
        EXPECT_EQ(NextFreeSlotName(c.prefix, counter, c.dictionary), c.name);
        EXPECT_EQ(counter, c.counterAfter) << c.name;
    }

    // Control bytes become backslash-x escapes with two hex digits (NUL as \x00, tab as \x09), and
    // a name longer than kSlotLabelLength is cut to that many bytes and followed by a three-byte
    // marker.
    const std::pair<std::string, std::string> labels[] = {
        {"Player000", "Player000"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there", "tab\\x09here"},
        {std::string(kSlotLabelLength + 5, 'x'), std::string(kSlotLabelLength, 'x') + "\xE2\x80\xA6"},
    };
    for (const auto& [name, label] : labels)
        EXPECT_EQ(SlotLabel(name), label);
}

// The safety copy: made once per opened file, only when a file is there,
// before the target is touched, and a failed copy stops the save.
TEST(SafetyCopy, FirstSaveCopiesTheFileFromBeforeTheSession)
{
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", "original");
    const fs::path copy = dir.Path() / "costume.sav.bak";
    dir.Write("costume.sav.bak", "from an earlier session");

    bool made = false;
    // The first save with made false replaces the older .bak with the file as it stood before this
    // save, then writes the target.
    ASSERT_TRUE(SaveWithSafetyCopy(target, "first", made).ok);
    EXPECT_TRUE(made);
    EXPECT_EQ(ReadAll(copy), "original");
    EXPECT_EQ(ReadAll(target), "first");

    ASSERT_TRUE(SaveWithSafetyCopy(target, "second", made).ok);
    EXPECT_EQ(ReadAll(copy), "original") << "later saves leave the copy alone";
    EXPECT_EQ(ReadAll(target), "second");

    // The next opened file gets its own copy.
    made = false;
    ASSERT_TRUE(SaveWithSafetyCopy(target, "third", made).ok);
    EXPECT_EQ(ReadAll(copy), "second");
}

TEST(SafetyCopy, NoFileNoCopyAndLaterSavesMakeNone)
{
    TempDir dir;
    const fs::path target = dir.Path() / "costume.sav";
    bool made = false;
    ASSERT_TRUE(SaveWithSafetyCopy(target, "first", made).ok);
    // made is set even though nothing was copied, so no later save in the session copies the file
    // the first save created.
    EXPECT_TRUE(made);
    ASSERT_TRUE(SaveWithSafetyCopy(target, "second", made).ok);
    EXPECT_FALSE(fs::exists(dir.Path() / "costume.sav.bak"));
    EXPECT_EQ(ReadAll(target), "second");
}

TEST(SafetyCopy, LinkedFileIsCopiedBesideTheFileItPointsTo)
{
    TempDir dir;
    const fs::path real = dir.Write("real/costume.sav", "original");
    const fs::path link = dir.Path() / "link.sav";
    std::error_code noLink;
    fs::create_symlink(real, link, noLink);
    if (noLink)
        GTEST_SKIP() << "no symbolic link can be made here (Wine): " << noLink.message();
    bool made = false;
    ASSERT_TRUE(SaveWithSafetyCopy(link, "new", made).ok);
    // The copy goes beside the file the link points to, while the link itself stays a link.
    EXPECT_EQ(ReadAll(dir.Path() / "real/costume.sav.bak"), "original");
    EXPECT_FALSE(fs::exists(dir.Path() / "link.sav.bak"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), "new");
}

// The safety copy takes its place only once the save went through, and only
// holding the very bytes the save replaced: a declined save leaves the copy
// of an earlier session as it was, and a file the game wrote after it was
// copied is copied again.
TEST(SafetyCopy, HoldsWhatTheSaveReplacedAndNothingElse)
{
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", "original");
    const fs::path copy = dir.Write("costume.sav.bak", "from an earlier session");
    // A sorted listing of the folder; comparing it shows that no temporary file is left behind.
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().u8string());
        std::sort(names.begin(), names.end());
        return names;
    };
    bool made = false;
    SafeWriteOptions declining;
    // A beforeReplace that returns false cancels the save: made stays false and the earlier .bak
    // is left as it was.
    declining.beforeReplace = [] { return false; };
    EXPECT_TRUE(SaveWithSafetyCopy(target, "new", made, declining).cancelled);
    EXPECT_FALSE(made);
    EXPECT_EQ(ReadAll(copy), "from an earlier session");
    EXPECT_EQ(entries(), (std::vector<std::string>{"costume.sav", "costume.sav.bak"}));

    int rounds = 0;
    SafeWriteOptions gameWrites;
    // On its first call the hook rewrites the target as the game would. The test then expects a
    // second call, the copy to hold the game's version and the target to get the new bytes.
    gameWrites.beforeReplace = [&] {
        if (rounds++ == 0)
            dir.Write("costume.sav", "the game's version");
        return true;
    };
    const SafeWriteResult saved = SaveWithSafetyCopy(target, "new", made, gameWrites);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(rounds, 2) << "copied once more";
    EXPECT_TRUE(made);
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(ReadAll(copy), "the game's version");
    EXPECT_EQ(entries(), (std::vector<std::string>{"costume.sav", "costume.sav.bak"}));
}

TEST(SafetyCopy, FailedCopyStopsTheSaveBeforeTheTarget)
{
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", "original");
    // A folder at the .bak path makes the copy fail; the error must name that path and the
    // system's message, and the target keeps its old bytes.
    fs::create_directory(dir.Path() / "costume.sav.bak"); // nothing can replace a folder
    bool made = false;
    const SafeWriteResult result = SaveWithSafetyCopy(target, "new", made);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(made);
    EXPECT_NE(result.error.find("costume.sav.bak"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("Is a directory"), std::string::npos) << result.error;
    EXPECT_EQ(ReadAll(target), "original");
}

} // namespace
