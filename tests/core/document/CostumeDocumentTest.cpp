// The costume document without a window: every operation done, undone and
// redone, checked against the exact bytes a save writes.

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/document/CostumeDocument.h"
#include "core/savefile/SlotNaming.h"
#include "support/Fixtures.h"

namespace {

using json = nlohmann::json;
using Result = DocumentOutcome::Result;

// kA and kC differ only in height, so a lost edit or a wrong order among the rows shows in the
// saved bytes.
const json kA = CostumeRecord({{"characterKind", 1}, {"height", 5}});
const json kB = CostumeRecord({{"characterKind", 2}, {"name", "bee"}}, false);
const json kC = CostumeRecord({{"characterKind", 1}, {"height", 7}});
const json kX = CostumeRecord({{"characterKind", 3}, {"hat", "red"}});
// kY's characterKind is an array, not a number; transferring it is expected to save it with
// characterKind 0 (see Normalised), while kX keeps its 3.
const json kY = CostumeRecord({{"characterKind", json::array()}});

// Sets one member of costumeParameter and keeps the rest, which is what EditValue is expected to
// change: for kC, height 7 becomes 42 and characterKind 1 stays.
json WithHeight(json record, int height)
{
    record["costumeParameter"]["height"] = height;
    return record;
}

// Read once, so the picture's tMNl chunk and the record that Overwritten expects carry the same
// text.
const std::string kThumbnail = ShownThumbnailBase64();

std::string CostumePng()
{
    // The three text chunks go at the end of the PNG; Overwritten below lists what Overwrite is
    // expected to take from them.
    return PngWithChunksAtEnd({TextChunk("cPRp", R"({"characterKind":4,"tail":1})"), TextChunk("rJHo", "0"),
                               TextChunk("tMNl", kThumbnail)});
}

class CostumeDocumentTest : public ::testing::Test
{
protected:
    // Each test starts from three rows a, b, c and two import rows x, y. Listen is called after
    // both opens, so m_changes holds only the notifications from what the test itself does.
    void SetUp() override
    {
        m_main = m_dir.Write("costume.sav", SaveFileText(InnerDocument({{"a", kA}, {"b", kB}, {"c", kC}})));
        m_import = m_dir.Write("import.sav", SaveFileText(InnerDocument({{"x", kX}, {"y", kY}})));
        m_picture = m_dir.Write("picture.png", CostumePng());
        ASSERT_EQ(m_document.Open(m_main).result, Result::Done);
        ASSERT_EQ(m_document.OpenImport(m_import).result, Result::Done);
        m_document.Listen([this](const DocumentChange& change) { m_changes.push_back(change.kind); });
    }

    // Saves through the safe writer, answering its questions Yes, and
    // returns what is on disk.
    std::string SaveAndRead()
    {
        SaveAnswers answers;
        DocumentOutcome outcome = m_document.Save(answers);
        // Answers whatever question Save asks and tries again, at most three more times, so a save
        // that keeps asking cannot loop forever. AskReplace is accepted with the stamp the refused
        // save reported in seen. Any other unfinished result stops the loop at once and fails the
        // EXPECT below, which prints its reason.
        for (int round = 0; round < 3 && !outcome.Done(); ++round) {
            if (outcome.result == Result::AskOverwrite)
                answers.overwriteConfirmed = true;
            else if (outcome.result == Result::AskReplace)
                answers.replaceAccepted = outcome.seen;
            else
                break;
            outcome = m_document.Save(answers);
        }
        EXPECT_EQ(outcome.result, Result::Done) << outcome.why;
        // Reads m_main rather than the document, so the comparison is against the bytes actually
        // written.
        return ReadAll(m_main);
    }

    TempDir m_dir;
    std::filesystem::path m_main, m_import, m_picture;
    CostumeDocument m_document;
    // The kinds of every DocumentChange heard since SetUp's Listen, in the order they came.
    std::vector<DocumentChange::Kind> m_changes;
};

TEST_F(CostumeDocumentTest, OpenHoldsTheFileInItsOrderAndSavesTheSameBytes)
{
    EXPECT_EQ(m_document.Order(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m_document.ImportOrder(), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(m_document.HasChanges());
    // An unchanged document still writes through Save, and a backup is still made.
    EXPECT_EQ(SaveAndRead(), SavedFileText({kA, kB, kC}));
    EXPECT_TRUE(m_document.BackupMade());
}

struct OperationCase
{
    const char* name;
    // The picture path is passed to every case, but only Overwrite uses it.
    std::function<DocumentOutcome(CostumeDocument&, const std::filesystem::path& picture)> run;
    std::vector<json> records;            // in list order after the operation
    std::vector<std::string> importOrder; // after the operation
    std::size_t row;                      // to select
};

json NewSlot()
{
    // The record Add is expected to insert: allowR15Mode true, characterKind 0 and no other
    // members.
    return json{{"allowR15Mode", true}, {"costumeParameter", {{"characterKind", 0}}}};
}

json Overwritten(json record)
{
    // costumeParameter is replaced as a whole, so kB's name member is expected to be gone, while
    // its other top-level members stay.
    record["costumeParameter"] = {{"characterKind", 4}, {"tail", 1}};
    record["allowR15Mode"] = false;
    record["base64ThumbnailImage"] = kThumbnail;
    return record;
}

json Normalised(json record)
{
    // Only characterKind changes; for kY, the array becomes 0.
    record["costumeParameter"]["characterKind"] = 0;
    return record;
}

// Rows count from 0. Add(row) inserts after that row and selects the new one, or appends for
// kNoRow. Delete selects whatever now holds the index, or the new last row (Delete(2) selects 1).
// Move selects the moved row's new place. Transfer(importRow, beforeRow) inserts the import row
// before beforeRow, or at the end for kNoRow; it also drops that row from the import list and
// selects nothing.
const std::vector<OperationCase> kOperations = {
    {"AddAfterTheSelection", [](CostumeDocument& d, auto&) { return d.Add(0); }, {kA, NewSlot(), kB, kC},
     {"x", "y"}, 1},
    {"AddWithoutSelection", [](CostumeDocument& d, auto&) { return d.Add(kNoRow); }, {kA, kB, kC, NewSlot()},
     {"x", "y"}, 3},
    {"DeleteTheMiddle", [](CostumeDocument& d, auto&) { return d.Delete(1); }, {kA, kC}, {"x", "y"}, 1},
    {"DeleteTheLast", [](CostumeDocument& d, auto&) { return d.Delete(2); }, {kA, kB}, {"x", "y"}, 1},
    {"MoveUp", [](CostumeDocument& d, auto&) { return d.Move(2, -1); }, {kA, kC, kB}, {"x", "y"}, 1},
    {"MoveDown", [](CostumeDocument& d, auto&) { return d.Move(0, +1); }, {kB, kA, kC}, {"x", "y"}, 1},
    {"EditValue",
     [](CostumeDocument& d, auto&) { return d.EditValue(2, {"height"}, ValueKind::Integer, "7", "42"); },
     {kA, kB, WithHeight(kC, 42)}, {"x", "y"}, 2},
    {"Overwrite", [](CostumeDocument& d, const std::filesystem::path& picture) { return d.Overwrite(1, picture); },
     {kA, Overwritten(kB), kC}, {"x", "y"}, 1},
    {"TransferBeforeTheSelection", [](CostumeDocument& d, auto&) { return d.Transfer(1, 1); },
     {kA, Normalised(kY), kB, kC}, {"x"}, kNoRow},
    {"TransferToTheEnd", [](CostumeDocument& d, auto&) { return d.Transfer(0, kNoRow); }, {kA, kB, kC, kX},
     {"y"}, kNoRow},
};

class OperationTest : public CostumeDocumentTest, public ::testing::WithParamInterface<OperationCase>
{
};

TEST_P(OperationTest, DoneUndoneAndRedoneItSavesTheExpectedBytes)
{
    const OperationCase& operation = GetParam();
    const std::string before = SavedFileText({kA, kB, kC});
    const std::string after = SavedFileText(operation.records);

    // Each case runs on a freshly set-up fixture holding a, b, c and x, y.
    const DocumentOutcome done = operation.run(m_document, m_picture);
    ASSERT_EQ(done.result, Result::Done) << done.why;
    EXPECT_EQ(done.row, operation.row);
    EXPECT_EQ(m_document.ImportOrder(), operation.importOrder);
    EXPECT_TRUE(m_document.HasChanges());
    ASSERT_FALSE(m_changes.empty());
    // One operation may send several kinds of change; Changed is expected to come last.
    EXPECT_EQ(m_changes.back(), DocumentChange::Kind::Changed);
    EXPECT_EQ(m_document.SavedText(), after);

    const DocumentOutcome undone = m_document.Undo();
    ASSERT_EQ(undone.result, Result::Done) << undone.why;
    // Undo reports the same step that the operation made.
    EXPECT_EQ(undone.step, done.step);
    EXPECT_EQ(m_document.SavedText(), before);
    EXPECT_EQ(m_document.ImportOrder(), (std::vector<std::string>{"x", "y"}));
    // Having undone the only step, the document equals what was opened, so HasChanges follows the
    // content and not a flag set by the operation.
    EXPECT_FALSE(m_document.HasChanges());

    ASSERT_EQ(m_document.Redo().result, Result::Done);
    EXPECT_EQ(m_document.ImportOrder(), operation.importOrder);
    // The redone document is saved, so the file now matches it and HasChanges clears.
    EXPECT_EQ(SaveAndRead(), after);
    EXPECT_FALSE(m_document.HasChanges());
    // Undone after the save, the document differs from its file again.
    ASSERT_EQ(m_document.Undo().result, Result::Done);
    EXPECT_TRUE(m_document.HasChanges());
    EXPECT_EQ(m_document.SavedText(), before);
}

INSTANTIATE_TEST_SUITE_P(Operations, OperationTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// An operation that cannot apply says why and leaves the document whole:
// the same bytes, history and import list.
struct FailureCase
{
    const char* name;
    std::function<DocumentOutcome(CostumeDocument&, const TempDir&)> run;
    Result result;
};

// When each case runs, the document has four rows and the import list two. So Delete(4) and
// Transfer(2, 0) name no row, Move(0, -1) has nowhere to go, and Redo has nothing to redo because
// the Add was never undone.
const std::vector<FailureCase> kFailures = {
    {"EditOfAMissingMember",
     [](CostumeDocument& d, const TempDir&) { return d.EditValue(0, {"wings"}, ValueKind::Integer, "1", "2"); },
     Result::Failed},
    {"EditWithTextThatIsNoNumber",
     [](CostumeDocument& d, const TempDir&) { return d.EditValue(0, {"height"}, ValueKind::Integer, "5", "x"); },
     Result::Nothing},
    {"OverwriteFromAFileThatIsNoPicture",
     [](CostumeDocument& d, const TempDir& dir) { return d.Overwrite(0, dir.Write("bad.png", "not a png")); },
     Result::PictureFailed},
    {"OverwriteFromAMissingFile",
     [](CostumeDocument& d, const TempDir& dir) { return d.Overwrite(0, dir.Path() / "none.png"); },
     Result::PictureFailed},
    {"MovePastTheTop", [](CostumeDocument& d, const TempDir&) { return d.Move(0, -1); }, Result::Nothing},
    {"DeleteOfNoRow", [](CostumeDocument& d, const TempDir&) { return d.Delete(4); }, Result::Nothing},
    {"TransferOfNoRow", [](CostumeDocument& d, const TempDir&) { return d.Transfer(2, 0); }, Result::Nothing},
    {"RedoWithNothingUndone", [](CostumeDocument& d, const TempDir&) { return d.Redo(); }, Result::Nothing},
};

class FailureTest : public CostumeDocumentTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FailureTest, LeavesTheDocumentWhole)
{
    // One Add comes first, giving the history a step and the document an unsaved change; a failed
    // operation must leave both as they were.
    ASSERT_EQ(m_document.Add(kNoRow).result, Result::Done);
    const std::string before = m_document.SavedText();
    const std::size_t steps = m_document.History().StepCount();
    // Cleared, so that only notifications from the failing call would show.
    m_changes.clear();

    const DocumentOutcome outcome = GetParam().run(m_document, m_dir);
    EXPECT_EQ(outcome.result, GetParam().result);
    // Nothing may come without a reason; every other failure must say why.
    if (outcome.result != Result::Nothing)
        EXPECT_FALSE(outcome.why.empty());
    EXPECT_EQ(m_document.SavedText(), before);
    EXPECT_EQ(m_document.History().StepCount(), steps);
    EXPECT_EQ(m_document.ImportOrder(), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(m_changes.empty());
    EXPECT_STREQ(m_document.History().UndoName(), kAddSlotStep);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds a main file of exactly kSlotLimit copies of kA at the same path and reopens it in place
// of the one from SetUp.
TEST_F(CostumeDocumentTest, AFullListTakesNoMoreSlots)
{
    json dictionary = json::object();
    for (std::size_t i = 0; i < kSlotLimit; ++i)
        dictionary["s" + std::to_string(1000 + i)] = kA;
    m_dir.Write("costume.sav", SaveFileText(InnerDocument(dictionary)));
    ASSERT_EQ(m_document.Open(m_main).result, Result::Done);
    const std::string before = m_document.SavedText();
    EXPECT_EQ(m_document.Add(0).result, Result::SlotLimit);
    EXPECT_EQ(m_document.Transfer(0, 0).result, Result::SlotLimit);
    EXPECT_EQ(m_document.SavedText(), before);
    // Neither refusal left a step to undo.
    EXPECT_FALSE(m_document.History().CanUndo());
}

TEST_F(CostumeDocumentTest, ARefusedFileLeavesNothingToSave)
{
    // A file with the outer keys and values but no entries, which Open refuses.
    const std::filesystem::path refused = m_dir.Write("other.sav", R"({"keys":[],"values":[]})");
    const DocumentOutcome outcome = m_document.Open(refused);
    EXPECT_EQ(outcome.result, Result::LoadFailed);
    EXPECT_FALSE(outcome.problem.refusal.empty());
    // The refused open also closes the document opened in SetUp, so nothing is left for a save to
    // write.
    EXPECT_FALSE(m_document.IsOpen());
    EXPECT_TRUE(m_document.Order().empty());
    EXPECT_EQ(m_document.Save().result, Result::Nothing);
    // The refused file stays byte for byte as it was.
    EXPECT_EQ(ReadAll(refused), R"({"keys":[],"values":[]})");
}

TEST_F(CostumeDocumentTest, SaveAsksBeforeReplacingAFileAnotherProgramChanged)
{
    // First a change to save, then the file is replaced from outside the document.
    ASSERT_EQ(m_document.Delete(0).result, Result::Done);
    const std::string game = SaveFileText(InnerDocument({{"g", kC}}));
    m_dir.Write("costume.sav", game);

    // Overwrite is confirmed but no replacement is accepted, so Save stops and asks without
    // writing anything.
    DocumentOutcome outcome = m_document.Save({true, std::nullopt});
    ASSERT_EQ(outcome.result, Result::AskReplace);
    EXPECT_EQ(ReadAll(m_main), game);
    EXPECT_TRUE(m_document.HasChanges());

    // Passing back the seen value from the refusal accepts replacing exactly that version of the
    // file.
    outcome = m_document.Save({true, outcome.seen});
    ASSERT_EQ(outcome.result, Result::Done) << outcome.why;
    EXPECT_EQ(ReadAll(m_main), SavedFileText({kB, kC}));
    // The safety copy holds the version the save replaced: the game's.
    EXPECT_EQ(ReadAll(m_dir.Path() / "costume.sav.bak"), game);
    EXPECT_FALSE(m_document.HasChanges());
}

TEST_F(CostumeDocumentTest, ViewsHearTheOrderChangeByChange)
{
    ASSERT_EQ(m_document.Move(0, +1).result, Result::Done);
    ASSERT_EQ(m_document.Transfer(0, 0).result, Result::Done);
    using Kind = DocumentChange::Kind;
    // Each operation sends its own kinds first and a single Changed last: Move sends SlotsSwapped,
    // and Transfer sends SlotInserted then ImportSlotErased.
    EXPECT_EQ(m_changes, (std::vector<Kind>{Kind::SlotsSwapped, Kind::Changed, Kind::SlotInserted,
                                            Kind::ImportSlotErased, Kind::Changed}));
}

} // namespace
