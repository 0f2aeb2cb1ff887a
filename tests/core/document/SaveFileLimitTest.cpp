// No save file is ever made that the programs could not open again: the
// size limit of loading is the limit of every change and every save, tried
// here at a limit of a few kilobytes.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/code/CostumeCode.h"
#include "core/document/CostumeDocument.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SaveFileLimit.h"
#include "core/savefile/SavedLength.h"
#include "support/Fixtures.h"

namespace {

using json = nlohmann::json;
using Result = DocumentOutcome::Result;
namespace fs = std::filesystem;

// The limit in force for one test.
class LoweredLimit
{
public:
    explicit LoweredLimit(std::uint64_t bytes) { SetSaveFileLimitForTests(bytes); }
    ~LoweredLimit() { SetSaveFileLimitForTests(0); }
};

// The counted length is the length of the text a save writes, whatever the
// records hold: escapes, control characters, UTF-8, numbers of every kind,
// members kept from the game, and thumbnails read where they lie in the
// loaded text.
TEST(SavedLength, IsTheLengthOfTheSavedText)
{
    const std::string bigThumbnail = QuadrantPngBase64(90, 90, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12},
                                                       {13, 14, 15, 16}) +
                                     std::string(20000, 'A');
    const json records = {
        {"plain", CostumeRecord({{"characterKind", 1}})},
        {"escapes", CostumeRecord({{"characterKind", "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f"}, {"k\"ey", "\xC3\xA9\xE2\x82\xAC"}})},
        {"numbers", CostumeRecord({{"n", {-1, 0, 18446744073709551615ull, -9223372036854775807ll, 2.5, 1e300, -0.0,
                                           0.1, true, false, nullptr}}})},
        {"nested", CostumeRecord({{"a", {{"b", {{"c", json::array({json::object(), json::array()})}}}}}})},
        {"big", CostumeRecord({{"characterKind", 2}}, false, bigThumbnail)},
        {"odd", json::array({1, "two"})},
    };
    json inner = InnerDocument(records);
    inner["extra"] = {{"kept", "by \"the\" game"}};
    json outer = json::parse(SaveFileText(inner));
    outer["zz"] = {1, 2};
    outer["values"].push_back("and \\ more");
    std::string problem;
    for (const std::string& text : {outer.dump(), SaveFileText(InnerDocument(json(nullptr))),
                                    SaveFileText(InnerDocument(json::object()))}) {
        LoadProblem why;
        std::string copy = text;
        const auto loaded = LoadCostumeSaveText(std::move(copy), why);
        ASSERT_TRUE(loaded) << why.OneLine();
        for (std::size_t drop = 0; drop <= loaded->slotNames.size(); ++drop) {
            std::vector<std::string> keys = loaded->slotNames;
            if (drop < keys.size())
                keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(drop));
            EXPECT_EQ(SavedTextLength(loaded->data, keys), SerialiseSaveFileInListOrder(loaded->data, keys).size())
                << keys.size() << " slots";
        }
    }
}

// Each change that makes the file larger is refused, with the document as
// it was, when the file would pass the limit by a single byte, and allowed
// at the limit itself; a save past the limit writes nothing; a file past it
// does not load.
TEST(SaveFileLimit, NothingPastTheLimitIsMadeOrWritten)
{
    TempDir dir;
    const std::string original = SaveFileText(InnerDocument({{"a", CostumeRecord({{"characterKind", 1}})}}));
    const fs::path save = dir.Write("costume.sav", original);
    const fs::path import = dir.Write(
        "import.sav",
        SaveFileText(InnerDocument({{"big", CostumeRecord({{"characterKind", 1}, {"note", std::string(3000, 'n')}})}})));
    const fs::path picture = dir.Write(
        "big.png", PngWithChunksAtEnd({TextChunk("cPRp", R"({"characterKind":4,"note":")" + std::string(3000, 'p') + "\"}"),
                                       TextChunk("rJHo", "0"),
                                       TextChunk("tMNl", QuadrantPngBase64(2, 2, {255, 0, 0, 255}, {0, 255, 0, 255},
                                                                           {0, 0, 255, 255}, {9, 9, 9, 255}))}));

    const std::string bigCode =
        MakeCostumeCode({CostumeRecord({{"characterKind", 4}, {"note", std::string(3000, 'c')}})}, true);

    struct Case
    {
        const char* what;
        std::function<DocumentOutcome(CostumeDocument&)> change;
    };
    const Case cases[] = {
        {"Add from Pictures", [&](CostumeDocument& d) { return d.AddPictures({picture, picture}); }},
        {"Overwrite", [&](CostumeDocument& d) { return d.Overwrite(0, picture); }},
        {"Transfer", [&](CostumeDocument& d) { return d.Transfer(0, kNoRow); }},
        {"Transfer of several", [&](CostumeDocument& d) { return d.TransferRows({0}, kNoRow); }},
        {"Paste Costume Code", [&](CostumeDocument& d) { return d.AddCodes({bigCode}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CostumeDocument document;
        ASSERT_TRUE(document.Open(save).Done());
        ASSERT_TRUE(document.OpenImport(import).Done());
        const std::string before = document.SavedText();
        // The size the change makes, measured by making it.
        ASSERT_TRUE(c.change(document).Done());
        const std::uint64_t after = document.SavedText().size();
        ASSERT_TRUE(document.Undo().Done());
        ASSERT_EQ(document.SavedText(), before);
        ASSERT_TRUE(document.OpenImport(import).Done());

        {
            LoweredLimit limit(after - 1);
            const DocumentOutcome refused = c.change(document);
            EXPECT_EQ(refused.result, Result::TooLarge);
            EXPECT_EQ(refused.why, "The save file would reach " + ReadableSize(after) + " (" + std::to_string(after) +
                                       " bytes), more than the " + ReadableSize(after - 1) + " (" +
                                       std::to_string(after - 1) + " bytes) that can be opened again.");
            EXPECT_EQ(document.SavedText(), before);
            EXPECT_FALSE(document.HasChanges());
        }
        LoweredLimit limit(after);
        EXPECT_TRUE(c.change(document).Done()) << "refused at the limit itself";
    }

    // A save past the limit writes nothing, the safety copy neither.
    CostumeDocument document;
    ASSERT_TRUE(document.Open(save).Done());
    ASSERT_TRUE(document.AddPictures({picture}).Done());
    const std::uint64_t length = document.SavedText().size();
    {
        LoweredLimit limit(length - 1);
        SaveAnswers answers;
        answers.overwriteConfirmed = true;
        const DocumentOutcome saved = document.Save(answers);
        EXPECT_EQ(saved.result, Result::WriteFailed);
        EXPECT_EQ(saved.why, SaveTooLargeText(length) + " The file was left unchanged.");
        EXPECT_EQ(ReadAll(save), original);
        EXPECT_FALSE(fs::exists(dir.Path() / "costume.sav.bak"));
        EXPECT_TRUE(document.HasChanges());
    }

    // Loading holds to the same limit.
    LoweredLimit limit(original.size() - 1);
    CostumeDocument again;
    const DocumentOutcome opened = again.Open(save);
    EXPECT_EQ(opened.result, Result::LoadFailed);
    EXPECT_NE(opened.problem.OneLine().find("larger than the limit"), std::string::npos) << opened.problem.OneLine();
}

} // namespace
