// The costume document's operations on several slots: each done, undone and
// redone as one step, checked against the exact bytes a save writes.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/code/CostumeCode.h"
#include "core/document/CostumeDocument.h"
#include "core/history/BatchSteps.h"
#include "core/savefile/SlotNaming.h"
#include "support/Fixtures.h"

namespace {

using json = nlohmann::json;
using Result = DocumentOutcome::Result;
using Kind = DocumentChange::Kind;
using Rows = std::vector<std::size_t>;
namespace fs = std::filesystem;

// Records that differ only in height, so kA to kE are five distinct slots.
json Slot(int height)
{
    return CostumeRecord({{"characterKind", 1}, {"height", height}});
}

const json kA = Slot(1), kB = Slot(2), kC = Slot(3), kD = Slot(4), kE = Slot(5);
const json kX = CostumeRecord({{"characterKind", 3}, {"hat", "red"}});
const json kY = CostumeRecord({{"characterKind", 2}, {"hat", "blue"}});
// An array characterKind; this record comes back through Normalised after a paste or transfer.
const json kZ = CostumeRecord({{"characterKind", json::array()}});

const std::string kThumbnail = ShownThumbnailBase64();

// A PNG with three text chunks at its end. The parameters carry characterKind 4 and the given
// tail, and the flag text goes in "rJHo".
std::string Picture(int tail, const char* flag)
{
    return PngWithChunksAtEnd({TextChunk("cPRp", R"({"characterKind":4,"tail":)" + std::to_string(tail) + "}"),
                               TextChunk("rJHo", flag), TextChunk("tMNl", kThumbnail)});
}

// What a picture from Picture() makes of a new slot, as Overwrite puts it in.
json Pictured(int tail, bool allowR15Mode)
{
    // The flag "0" from Picture() becomes false and "1" becomes true, as the pictures in SetUp are
    // paired with these below.
    return {{"allowR15Mode", allowR15Mode},
            {"costumeParameter", {{"characterKind", 4}, {"tail", tail}}},
            {"base64ThumbnailImage", kThumbnail}};
}

// Sets characterKind to 0, which is what kZ's array value reads back as.
json Normalised(json record)
{
    record["costumeParameter"]["characterKind"] = 0;
    return record;
}

class BatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The main file holds slots a to e and the import file x, y and z.
        m_main = m_dir.Write("costume.sav", SaveFileText(InnerDocument(
                                                {{"a", kA}, {"b", kB}, {"c", kC}, {"d", kD}, {"e", kE}})));
        m_dir.Write("import.sav", SaveFileText(InnerDocument({{"x", kX}, {"y", kY}, {"z", kZ}})));
        m_dir.Write("one.png", Picture(1, "0"));
        m_dir.Write("two.png", Picture(2, "1"));
        m_dir.Write("three.png", Picture(3, "0"));
        // Not a PNG, so it is refused when decoded.
        m_dir.Write("broken.png", "not a png");
        // Read whole and checked, then refused by its parameters' text.
        m_dir.Write("bad-json.png", PngWithChunksAtEnd({TextChunk("cPRp", "{oops"), TextChunk("rJHo", "1"),
                                                        TextChunk("tMNl", kThumbnail)}));
        ASSERT_EQ(m_document.Open(m_main).result, Result::Done);
        ASSERT_EQ(m_document.OpenImport(m_dir.Path() / "import.sav").result, Result::Done);
        // Attached after opening, so only the operation under test is recorded.
        m_document.Listen([this](const DocumentChange& change) { m_changes.push_back(change.kind); });
    }

    fs::path At(const char* name) const { return m_dir.Path() / name; }

    TempDir m_dir;
    fs::path m_main;
    CostumeDocument m_document;
    std::vector<Kind> m_changes;
};

struct BatchCase
{
    const char* name;
    std::function<DocumentOutcome(CostumeDocument&, const fs::path& dir)> run;
    std::vector<json> records;            // in list order afterwards
    std::vector<std::string> importOrder; // afterwards
    std::size_t row;                      // to select
    Rows rows;                            // where the slots stand afterwards
    const char* step;                     // its name in the Edit menu
    std::vector<Kind> changes;            // what the views hear
};

const std::vector<json> kFive = {kA, kB, kC, kD, kE};
const std::vector<std::string> kXyz = {"x", "y", "z"};
// Short names for the change kinds that the expected lists use.
const Kind kIns = Kind::SlotInserted, kErase = Kind::SlotErased, kSwap = Kind::SlotsSwapped,
           kImportErase = Kind::ImportSlotErased, kChanged = Kind::Changed;

const std::vector<BatchCase> kBatches = {
    {"AddThreePictures",
     [](CostumeDocument& d, const fs::path& dir) {
         // New slots are appended after the five existing ones, at rows 5 to 7. The views hear one
         // insert each, then one Changed.
         return d.AddPictures({dir / "one.png", dir / "two.png", dir / "three.png"});
     },
     {kA, kB, kC, kD, kE, Pictured(1, false), Pictured(2, true), Pictured(3, false)}, kXyz, 5, {5, 6, 7},
     kAddFromPicturesStep, {kIns, kIns, kIns, kChanged}},
    {"AddPicturesPastBrokenOnes",
     [](CostumeDocument& d, const fs::path& dir) {
         // The broken file, the bad JSON and the missing none.png are skipped; only one and two
         // are added.
         return d.AddPictures({dir / "broken.png", dir / "one.png", dir / "bad-json.png", dir / "none.png",
                               dir / "two.png"});
     },
     {kA, kB, kC, kD, kE, Pictured(1, false), Pictured(2, true)}, kXyz, 5, {5, 6}, kAddFromPicturesStep,
     {kIns, kIns, kChanged}},
    {"PasteTwoCodes",
     [](CostumeDocument& d, const fs::path&) {
         // The first code holds two records and the second one. kX and kY come back unchanged, kZ
         // normalised.
         return d.AddCodes({MakeCostumeCode({kX, kY}, true), MakeCostumeCode({kZ}, true)});
     },
     {kA, kB, kC, kD, kE, kX, kY, Normalised(kZ)}, kXyz, 5, {5, 6, 7}, kPasteCodeStep,
     {kIns, kIns, kIns, kChanged}},
    {"DeleteRowsInAnyOrder", [](CostumeDocument& d, const fs::path&) { return d.DeleteRows({3, 0, 1, 3}); },
     {kC, kE}, kXyz, 0, {}, kDeleteSlotsStep, {kErase, kErase, kErase, kChanged}},
    {"DeleteTheLastRows", [](CostumeDocument& d, const fs::path&) { return d.DeleteRows({4, 3}); },
     {kA, kB, kC}, kXyz, 2, {}, kDeleteSlotsStep, {kErase, kErase, kChanged}},
    {"DeleteOneRowAsDeleteDoes", [](CostumeDocument& d, const fs::path&) { return d.DeleteRows({1}); },
     {kA, kC, kD, kE}, kXyz, 1, {}, kDeleteSlotStep, {kErase, kChanged}},
    {"MoveRowsUpPastTheirNeighbours", [](CostumeDocument& d, const fs::path&) { return d.MoveRows({4, 1, 2}, -1); },
     {kB, kC, kA, kE, kD}, kXyz, 0, {0, 1, 3}, kMoveSlotsUpStep, {kSwap, kSwap, kSwap, kChanged}},
    {"MoveRowsDown", [](CostumeDocument& d, const fs::path&) { return d.MoveRows({0, 2, 3}, +1); },
     {kB, kA, kE, kC, kD}, kXyz, 1, {1, 3, 4}, kMoveSlotsDownStep, {kSwap, kSwap, kSwap, kChanged}},
    {"MoveOneRowAsMoveDoes", [](CostumeDocument& d, const fs::path&) { return d.MoveRows({2}, -1); },
     {kA, kC, kB, kD, kE}, kXyz, 1, {1}, kMoveSlotUpStep, {kSwap, kChanged}},
    {"TransferRowsInTheImportOrder", [](CostumeDocument& d, const fs::path&) { return d.TransferRows({2, 0}, 1); },
     {kA, kX, Normalised(kZ), kB, kC, kD, kE}, {"y"}, kNoRow, {1, 2}, kTransferSlotsStep,
     {kIns, kImportErase, kIns, kImportErase, kChanged}},
    {"TransferRowsToTheEnd",
     [](CostumeDocument& d, const fs::path&) { return d.TransferRows({1, 2, 0}, kNoRow); },
     {kA, kB, kC, kD, kE, kX, kY, Normalised(kZ)}, {}, kNoRow, {5, 6, 7}, kTransferSlotsStep,
     {kIns, kImportErase, kIns, kImportErase, kIns, kImportErase, kChanged}},
    {"TransferOneRowAsTransferDoes", [](CostumeDocument& d, const fs::path&) { return d.TransferRows({1}, 0); },
     {kY, kA, kB, kC, kD, kE}, {"x", "z"}, kNoRow, {0}, kTransferStep, {kIns, kImportErase, kChanged}},
};

// Lets gtest print a case by its name instead of dumping its fields.
void PrintTo(const BatchCase& batch, std::ostream* out)
{
    *out << batch.name;
}

class BatchCaseTest : public BatchTest, public ::testing::WithParamInterface<BatchCase>
{
};

TEST_P(BatchCaseTest, IsOneStepDoneUndoneAndRedone)
{
    const BatchCase& batch = GetParam();
    // The expected saved bytes before and after, built from the fixture's record lists.
    const std::string before = SavedFileText(kFive);
    const std::string after = SavedFileText(batch.records);

    const DocumentOutcome done = batch.run(m_document, m_dir.Path());
    ASSERT_EQ(done.result, Result::Done) << done.why;
    EXPECT_EQ(done.row, batch.row);
    EXPECT_EQ(done.rows, batch.rows);
    EXPECT_EQ(done.step, batch.step);
    EXPECT_EQ(m_changes, batch.changes);
    EXPECT_EQ(m_document.SavedText(), after);
    EXPECT_EQ(m_document.ImportOrder(), batch.importOrder);
    // A whole batch must be a single history step.
    EXPECT_EQ(m_document.History().StepCount(), 1u);

    // A move of several names its slots' rows each way, for the window to
    // select them all; the other batches name none on Undo and Redo.
    const std::string step = batch.step;
    std::vector<std::size_t> rowsBefore;
    if (step == kMoveSlotsUpStep || step == kMoveSlotsDownStep) {
        for (std::size_t row : batch.rows)
            rowsBefore.push_back(step == kMoveSlotsUpStep ? row + 1 : row - 1);
    }
    const DocumentOutcome undone = m_document.Undo();
    ASSERT_EQ(undone.result, Result::Done) << undone.why;
    EXPECT_EQ(undone.step, batch.step);
    EXPECT_EQ(undone.rows, rowsBefore);
    EXPECT_EQ(m_document.SavedText(), before);
    EXPECT_EQ(m_document.ImportOrder(), kXyz);
    // Undo also takes back the slot names drawn from the shared counter.
    EXPECT_EQ(m_document.SlotNameCounter(), 0u);
    EXPECT_FALSE(m_document.HasChanges());

    const DocumentOutcome redone = m_document.Redo();
    ASSERT_EQ(redone.result, Result::Done);
    // Redo names the rows again only for a move of several.
    EXPECT_EQ(redone.rows, rowsBefore.empty() ? rowsBefore : batch.rows);
    EXPECT_EQ(m_document.SavedText(), after);
    EXPECT_EQ(m_document.ImportOrder(), batch.importOrder);
}

// Each instantiation is named by its case's name.
INSTANTIATE_TEST_SUITE_P(Batches, BatchCaseTest, ::testing::ValuesIn(kBatches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchTest, AddedPicturesAreNamedByTheSharedCounterAndRefusedOnesSaySoByFile)
{
    const DocumentOutcome outcome =
        m_document.AddPictures({At("one.png"), At("broken.png"), At("bad-json.png"), At("two.png")});
    ASSERT_EQ(outcome.result, Result::Done);
    // Added pictures take names from the shared counter in file order, skipping refused files.
    EXPECT_EQ(m_document.KeyAt(5), "NewSlot001");
    EXPECT_EQ(m_document.KeyAt(6), "NewSlot002");
    ASSERT_EQ(outcome.refused.size(), 2u);
    EXPECT_EQ(outcome.refused[0].path, At("broken.png"));
    // The broken file's reason starts with "Decoder Error". Refused files are listed in order and
    // are not counted as not added.
    EXPECT_EQ(outcome.refused[0].why.rfind("Decoder Error", 0), 0u) << outcome.refused[0].why;
    EXPECT_EQ(outcome.refused[1].path, At("bad-json.png"));
    EXPECT_FALSE(outcome.refused[1].why.empty());
    EXPECT_EQ(outcome.notAdded, 0u);
    // Add goes on counting from there.
    ASSERT_EQ(m_document.Add(kNoRow).result, Result::Done);
    EXPECT_EQ(m_document.KeyAt(7), "NewSlot003");
}

// An operation that cannot apply leaves the document whole: the same bytes,
// history, import list, and no word to the views.
struct RefusalCase
{
    const char* name;
    std::function<DocumentOutcome(CostumeDocument&, const fs::path& dir)> run;
    // The expected result, and how many files it lists as refused.
    Result result;
    std::size_t refused;
};

const std::vector<RefusalCase> kRefusals = {
    {"OnlyBrokenPictures",
     [](CostumeDocument& d, const fs::path& dir) { return d.AddPictures({dir / "broken.png", dir / "bad-json.png"}); },
     Result::PictureFailed, 2},
    {"NoPictures", [](CostumeDocument& d, const fs::path&) { return d.AddPictures({}); }, Result::Nothing, 0},
    {"AGoodCodeWithACutOne",
     [](CostumeDocument& d, const fs::path&) {
         // One cut code refuses the whole paste, even beside a good code, and no file is listed as
         // refused.
         const std::string code = MakeCostumeCode({kX}, true);
         return d.AddCodes({code, code.substr(0, code.size() - 1)});
     },
     Result::PictureFailed, 0},
    {"DeleteWithARowThatIsNotThere", [](CostumeDocument& d, const fs::path&) { return d.DeleteRows({1, 5}); },
     Result::Nothing, 0},
    {"DeleteNoRows", [](CostumeDocument& d, const fs::path&) { return d.DeleteRows({}); }, Result::Nothing, 0},
    {"MoveUpFromTheTop", [](CostumeDocument& d, const fs::path&) { return d.MoveRows({2, 0}, -1); },
     Result::Nothing, 0},
    {"MoveDownFromTheBottom", [](CostumeDocument& d, const fs::path&) { return d.MoveRows({1, 4}, +1); },
     Result::Nothing, 0},
    {"TransferOfARowThatIsNotThere", [](CostumeDocument& d, const fs::path&) { return d.TransferRows({0, 3}, 0); },
     Result::Nothing, 0},
};

void PrintTo(const RefusalCase& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class RefusalTest : public BatchTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusalTest, LeavesTheDocumentWhole)
{
    const std::string before = m_document.SavedText();
    const DocumentOutcome outcome = GetParam().run(m_document, m_dir.Path());
    EXPECT_EQ(outcome.result, GetParam().result);
    EXPECT_EQ(outcome.refused.size(), GetParam().refused);
    if (outcome.result == Result::PictureFailed) {
        EXPECT_FALSE(outcome.why.empty());
        // When files were refused, the outcome's reason is the first refusal's.
        if (GetParam().refused > 0)
            EXPECT_EQ(outcome.why, outcome.refused.front().why);
    }
    EXPECT_EQ(m_document.SavedText(), before);
    EXPECT_FALSE(m_document.History().CanUndo());
    EXPECT_EQ(m_document.ImportOrder(), kXyz);
    EXPECT_TRUE(m_changes.empty());
    EXPECT_EQ(m_document.SlotNameCounter(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchTest, TheSlotLimitStopsABatchAndCountsWhatWasLeftOut)
{
    json dictionary = json::object();
    std::vector<json> records;
    // Fills the main file to two slots below kSlotLimit with copies of kA.
    for (std::size_t i = 0; i < kSlotLimit - 2; ++i) {
        dictionary["s" + std::to_string(1000 + i)] = kA;
        records.push_back(kA);
    }
    m_dir.Write("costume.sav", SaveFileText(InnerDocument(dictionary)));
    ASSERT_EQ(m_document.Open(m_main).result, Result::Done);
    const std::string before = m_document.SavedText();

    // Two places left: a broken picture takes none of them.
    DocumentOutcome outcome = m_document.AddPictures(
        {At("one.png"), At("broken.png"), At("two.png"), At("three.png"), At("broken.png")});
    ASSERT_EQ(outcome.result, Result::Done);
    EXPECT_EQ(outcome.rows, (Rows{kSlotLimit - 2, kSlotLimit - 1}));
    EXPECT_EQ(outcome.refused.size(), 1u);
    EXPECT_EQ(outcome.notAdded, 2u);
    records.push_back(Pictured(1, false));
    records.push_back(Pictured(2, true));
    EXPECT_EQ(m_document.SavedText(), SavedFileText(records));

    // With no room, a further picture gives SlotLimit and counts as not added, and a transfer is
    // refused too.
    outcome = m_document.AddPictures({At("three.png")});
    EXPECT_EQ(outcome.result, Result::SlotLimit);
    EXPECT_EQ(outcome.notAdded, 1u);
    EXPECT_EQ(m_document.TransferRows({0, 1}, 0).result, Result::SlotLimit);

    ASSERT_EQ(m_document.Undo().result, Result::Done);
    EXPECT_EQ(m_document.SavedText(), before);
    // A code of three with room for two: the same.
    outcome = m_document.AddCodes({MakeCostumeCode({kX, kY, kZ}, true)});
    ASSERT_EQ(outcome.result, Result::Done);
    EXPECT_EQ(outcome.rows, (Rows{kSlotLimit - 2, kSlotLimit - 1}));
    EXPECT_EQ(outcome.notAdded, 1u);
    EXPECT_EQ(m_document.AddCodes({MakeCostumeCode({kX}, true)}).result, Result::SlotLimit);
    ASSERT_EQ(m_document.Undo().result, Result::Done);
    EXPECT_EQ(m_document.SavedText(), before);
    // A transfer of three with room for two takes the first two.
    outcome = m_document.TransferRows({0, 1, 2}, kNoRow);
    ASSERT_EQ(outcome.result, Result::Done);
    EXPECT_EQ(outcome.notAdded, 1u);
    EXPECT_EQ(m_document.ImportOrder(), (std::vector<std::string>{"z"}));
    EXPECT_EQ(m_document.SlotCount(), kSlotLimit);
}

TEST_F(BatchTest, AStepThatFailsHalfwayTakesBackWhatItDid)
{
    // The second delete expects a slot that is not where it says.
    std::vector<std::unique_ptr<EditStep>> steps;
    // After "e" goes from row 4, "a" stands at row 0, not row 2, so the second step throws.
    steps.push_back(MakeDeleteSlotStep("e", 4));
    steps.push_back(MakeDeleteSlotStep("a", 2));
    auto group = MakeStepGroup(kDeleteSlotsStep, std::move(steps), 0, 0);
    CostumeSaveData data;
    data.dictionary = {{"a", kA}, {"b", kB}, {"c", kC}, {"d", kD}, {"e", kE}};
    KeyVectorOrder order({"a", "b", "c", "d", "e"});
    std::uint32_t counter = 0;
    // The document works on data, order and counter by reference, so the checks below see what the
    // group left behind.
    MainDocument document{data, order, counter};
    const json dictionaryBefore = data.dictionary;
    // The throw must come after the group has taken back the first delete: the order and
    // dictionary are as they started.
    EXPECT_THROW(group->Apply(document), std::runtime_error);
    EXPECT_EQ(order.keys, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(data.dictionary, dictionaryBefore);
}

} // namespace
