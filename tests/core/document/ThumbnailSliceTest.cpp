// Thumbnails read where the loaded text holds them: what every reader sees,
// what a save writes, and that no change reaches another record or document.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/document/CostumeDocument.h"
#include "core/savefile/SaveCopy.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/ThumbnailText.h"
#include "support/Fixtures.h"

namespace {

using json = nlohmann::json;
using Result = DocumentOutcome::Result;

// Thumbnail texts long enough to be left in the loaded text, each its own.
std::string Thumbnail(char fill)
{
    // Each text is kThumbnailSliceMinimum copies of fill plus four more characters. That makes it
    // long enough to be kept as a slice, and the fill character makes each one distinct.
    return std::string(kThumbnailSliceMinimum, fill) + "QUJD";
}
const std::string kTa = Thumbnail('a');
const std::string kTb = Thumbnail('b');
const std::string kTx = Thumbnail('x');
const std::string kTz = Thumbnail('z');
// Written with an escape ("\/" for "/"): read with it resolved.
const std::string kEscapedRead = std::string(kThumbnailSliceMinimum, 'e') + "/QUJD";

const json kA = CostumeRecord({{"characterKind", 1}}, true, kTa);
const json kB = CostumeRecord({{"characterKind", 2}}, false, kTb);
const json kX = CostumeRecord({{"characterKind", 3}}, true, kTx);
// kZ has kA's characterKind but its own thumbnail, so a mix-up between the two shows only in the
// thumbnail.
const json kZ = CostumeRecord({{"characterKind", 1}}, true, kTz);

// A save file whose slot "e" has its thumbnail written with an escape, as
// another writer may; the library itself never writes one there.
std::string FileWithEscapedThumbnail()
{
    // Built with "@" as a placeholder thumbnail. The quoted placeholder, three characters long, is
    // then swapped in the dumped inner text for the escaped form. The outer wrapper is put
    // together by hand so the swapped text is kept as written.
    std::string inner = InnerDocument({{"a", kA}, {"b", kB}, {"e", CostumeRecord({{"characterKind", 1}}, true, "@")}})
                            .dump();
    inner.replace(inner.find("\"@\""), 3, "\"" + std::string(kThumbnailSliceMinimum, 'e') + "\\/QUJD\"");
    return json{{"keys", {"costume"}}, {"values", {inner}}}.dump();
}

const std::string kShown = ShownThumbnailBase64();

std::filesystem::path Picture(TempDir& dir)
{
    // Each call rewrites p.png in the given directory and returns its path.
    return dir.Write("p.png", PngWithChunksAtEnd({TextChunk("cPRp", R"({"characterKind":4})"),
                                                  TextChunk("rJHo", "0"), TextChunk("tMNl", kShown)}));
}

struct SliceCase
{
    const char* name;
    std::function<void(CostumeDocument&, TempDir&)> run;
    std::vector<std::string> thumbnails; // read through the accessor, in list order
    std::vector<bool> sliced;            // whether each is still read from the loaded text
    std::vector<json> saved;             // the records a save writes, in list order
};

// Lets gtest print a case by its name rather than by its members.
void PrintTo(const SliceCase& slice, std::ostream* out)
{
    *out << slice.name;
}

json EscapedRecord()
{
    // The escaped slot as read: the record carries the resolved text, and a save writes that
    // resolved text rather than the escape.
    return CostumeRecord({{"characterKind", 1}}, true, kEscapedRead);
}

// Every case starts with a, b and e in the main file and x in the import list.
const std::vector<SliceCase> kCases = {
    {"UnchangedAndLookedAt",
     [](CostumeDocument& d, TempDir&) {
         bool allow = false;
         std::string why;
         // Showing each record must leave every slice in place.
         for (std::size_t row = 0; row < d.SlotCount(); ++row)
             ASSERT_NE(d.ShowRecord(row, allow, why), nullptr) << why;
     },
     {kTa, kTb, kEscapedRead},
     {true, true, false},
     {kA, kB, EscapedRecord()}},
    {"OneRecordChanged",
     [](CostumeDocument& d, TempDir& dir) {
         // Only the overwritten row stops being a slice; b and e stay as they were.
         ASSERT_EQ(d.Overwrite(0, Picture(dir)).result, Result::Done);
     },
     {kShown, kTb, kEscapedRead},
     {false, true, false},
     {CostumeRecord({{"characterKind", 4}}, false, kShown), kB, EscapedRecord()}},
    {"ChangedThenUndone",
     [](CostumeDocument& d, TempDir& dir) {
         ASSERT_EQ(d.Overwrite(1, Picture(dir)).result, Result::Done);
         ASSERT_EQ(d.EditValue(0, {"characterKind"}, ValueKind::Integer, "1", "5").result, Result::Done);
         ASSERT_EQ(d.Undo().result, Result::Done);
         // Two changes undone in turn bring the slices back as they were loaded.
         ASSERT_EQ(d.Undo().result, Result::Done);
     },
     {kTa, kTb, kEscapedRead},
     {true, true, false},
     {kA, kB, EscapedRecord()}},
    {"TransferredThenImportReplaced",
     [](CostumeDocument& d, TempDir& dir) {
         // The transferred x came from the import's own loaded text. After the import is replaced
         // and the transfer is undone and redone, it must still read and save as kTx.
         ASSERT_EQ(d.Transfer(0, kNoRow).result, Result::Done);
         const auto other = dir.Write("other.sav", SaveFileText(InnerDocument({{"z", kZ}})));
         ASSERT_EQ(d.OpenImport(other).result, Result::Done);
         ASSERT_EQ(d.Undo().result, Result::Done);
         ASSERT_EQ(d.Redo().result, Result::Done);
     },
     {kTa, kTb, kEscapedRead, kTx},
     {true, true, false, false},
     {kA, kB, EscapedRecord(), kX}},
    {"SeveralTransferredThenImportReplaced",
     [](CostumeDocument& d, TempDir& dir) {
         const auto two = dir.Write("two.sav", SaveFileText(InnerDocument({{"x", kX}, {"z", kZ}})));
         ASSERT_EQ(d.OpenImport(two).result, Result::Done);
         ASSERT_EQ(d.TransferRows({0, 1}, kNoRow).result, Result::Done);
         // The new import has a slot named a, like the main file; the main file's a must keep
         // reading kTa.
         const auto other = dir.Write("other.sav", SaveFileText(InnerDocument({{"a", kA}})));
         ASSERT_EQ(d.OpenImport(other).result, Result::Done);
     },
     {kTa, kTb, kEscapedRead, kTx, kTz},
     {true, true, false, false, false},
     {kA, kB, EscapedRecord(), kX, kZ}},
};

class ThumbnailSliceTest : public ::testing::TestWithParam<SliceCase>
{
};

TEST_P(ThumbnailSliceTest, ReadsAndSavesEachThumbnailAsWritten)
{
    const SliceCase& slice = GetParam();
    TempDir dir;
    const std::string original = FileWithEscapedThumbnail();
    CostumeDocument document;
    ASSERT_EQ(document.Open(dir.Write("costume.sav", original)).result, Result::Done);
    ASSERT_EQ(document.OpenImport(dir.Write("import.sav", SaveFileText(InnerDocument({{"x", kX}})))).result,
              Result::Done);

    slice.run(document, dir);

    ASSERT_EQ(document.SlotCount(), slice.thumbnails.size());
    for (std::size_t row = 0; row < document.SlotCount(); ++row) {
        const json* record = document.Record(document.KeyAt(row));
        ASSERT_NE(record, nullptr);
        // ThumbnailText reads a slice against the document's loaded text, and a plain string as it
        // stands.
        const auto text = ThumbnailText(document.Records(), *record);
        ASSERT_TRUE(text) << "row " << row;
        EXPECT_EQ(*text, slice.thumbnails[row]) << "row " << row;
        // Transferred and overwritten records hold their thumbnail outright; only records
        // untouched since loading, unescaped, stay slices.
        EXPECT_EQ(IsThumbnailSlice(record->at("base64ThumbnailImage")), slice.sliced[row]) << "row " << row;
    }
    EXPECT_EQ(document.SavedText(), SavedFileText(slice.saved));
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailSliceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An unchanged file is written back byte for byte, thumbnails and all.
TEST(ThumbnailSlices, AnUnchangedFileSavesItsOwnBytes)
{
    TempDir dir;
    const std::string original = SaveFileText(InnerDocument({{"Player000", kA}, {"Player001", kB}}));
    CostumeDocument document;
    ASSERT_EQ(document.Open(dir.Write("costume.sav", original)).result, Result::Done);
    // Player000's thumbnail is held as a slice of the loaded text, yet the save below still writes
    // the original bytes.
    ASSERT_TRUE(IsThumbnailSlice(document.Record("Player000")->at("base64ThumbnailImage")));
    EXPECT_EQ(document.SavedText(), original);
    // Serialising the records directly gives the same bytes as the document's own saved text.
    EXPECT_EQ(SerialiseSaveFile(document.Records()), original);
}

// A marker reads only against the text it was made for, and only inside it.
TEST(ThumbnailSlices, AMarkerReadsNothingOutsideItsOwnText)
{
    CostumeSaveData data;
    data.loadedText = std::make_shared<const std::string>("0123456789");
    data.loadedTextNumber = 7;
    struct Probe
    {
        std::uint64_t number;
        std::size_t offset, size;
        const char* read; // null: nothing
    };
    // Each case must read nothing: number 8 is not the text's 7, 8+3 runs past the ten characters,
    // offset 11 starts past the end, and SIZE_MAX makes offset plus size overflow. By contrast,
    // 10+0 is the empty text at the end.
    const Probe probes[] = {{7, 2, 3, "234"},        {7, 0, 10, "0123456789"}, {7, 10, 0, ""},
                            {8, 2, 3, nullptr},      {7, 8, 3, nullptr},       {7, 11, 0, nullptr},
                            {7, 1, SIZE_MAX, nullptr}};
    for (const Probe& probe : probes) {
        const auto text = TextOf(data, MakeThumbnailSlice(probe.number, probe.offset, probe.size));
        if (probe.read)
            EXPECT_EQ(text.value_or("(nothing)"), probe.read) << probe.offset << "+" << probe.size;
        else
            EXPECT_FALSE(text) << probe.offset << "+" << probe.size;
    }
    // Data with no loaded text reads nothing, even for a marker numbered 0.
    EXPECT_FALSE(TextOf(CostumeSaveData(), MakeThumbnailSlice(0, 0, 0)));
    // Binary data that is not a marker reads as nothing, like any non-string.
    EXPECT_FALSE(TextOf(data, json::binary({1, 2, 3})));
}

} // namespace
