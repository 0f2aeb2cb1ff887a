/*
 * Checks EditHistory against an in-memory Document. Each step kind (insert, transfer, delete, move
 * and value replace) runs through Do, Undo and Redo on a MainDocument taken from the Document. The
 * result is compared as a Snapshot of the printed dictionary, the key order and the counter.
 * Further tests chain several steps, follow the saved-file marker, bound the history by bytes,
 * refuse steps that no longer match the document, and limit transfers to the import list whose
 * file number matches.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/history/EditHistory.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

// The document a history works on, and what of it must come back exactly.
struct Document
{
    CostumeSaveData data;
    KeyVectorOrder order;
    std::uint32_t counter = 0;
    // The tests change the document only through the MainDocument returned here and read the
    // effect back from these members with Take, so it must reach these same objects.
    MainDocument Main() { return {data, order, counter}; }
};

// Equality of Snapshots is what "restored exactly" means here: the same printed values, the same
// key order and the same counter.
struct Snapshot
{
    std::string dictionary; // printed, so 1 and 1.0 differ as they do in the file
    std::vector<std::string> keys;
    std::uint32_t counter;
    bool operator==(const Snapshot& other) const
    {
        return dictionary == other.dictionary && keys == other.keys && counter == other.counter;
    }
};

// Gives GoogleTest a readable form for failed EXPECT_EQ messages, e.g. "{...} [a,b,] counter 4",
// with a comma after each key.
std::ostream& operator<<(std::ostream& out, const Snapshot& s)
{
    out << s.dictionary << " [";
    for (const std::string& key : s.keys)
        out << key << ",";
    return out << "] counter " << s.counter;
}

// dump() prints object members in the library's sorted order, so member order inside the
// dictionary never matters; slot order is carried only by the keys vector.
Snapshot Take(const Document& document)
{
    return {document.data.dictionary.dump(), document.order.keys, document.counter};
}

const json kA = CostumeRecord({{"characterKind", 1}, {"size", 3}, {"scale", 1.0}}, true, "QUFB");
const json kB = CostumeRecord({{"characterKind", 2}, {"nested", {{"deep", "text"}}}}, false, "QkJC");
const json kC = CostumeRecord({{"characterKind", 3}}, true, nullptr);
const json kNew = {{"allowR15Mode", true}, {"costumeParameter", {{"characterKind", 0}}}};
const json kPictured = CostumeRecord({{"characterKind", 7}, {"hat", 4}}, false, "UE5H");

// The counter is 4, so steps given a counter of 5 show it rising by one when applied and falling
// back to 4 when undone.
Document ThreeSlots()
{
    Document document;
    document.data.dictionary = {{"a", kA}, {"b", kB}, {"c", kC}};
    document.order.keys = {"a", "b", "c"};
    document.counter = 4;
    return document;
}

// A null dictionary with no keys and counter 0 is a file without slots; the add case expects it to
// become an object with one member.
Document NoSlots()
{
    Document document;
    document.data.dictionary = nullptr;
    return document;
}

// One row of the table below: a fresh starting document, a factory for the step that Do takes
// over, the expected document after applying, the undo/redo name, and the returned rows.
struct StepCase
{
    const char* name;
    std::function<Document()> start;
    std::function<std::unique_ptr<EditStep>()> step;
    // The document after the step.
    json dictionary;
    std::vector<std::string> keys;
    std::uint32_t counter;
    const char* stepName;
    // This is the row Do and Redo return, while rowAfterRevert is the row Undo returns. The revert
    // row is kNoRow when no slot is left, as after undoing the only slot of the file without
    // slots.
    std::size_t rowAfterApply;
    std::size_t rowAfterRevert;
};

TEST(EditHistory, EachStepUndoesAndRedoesExactly)
{
    // Worked example, "delete the last": removing c at index 2 returns row 1, the new last slot,
    // and undoing returns row 2, where c stands again. "Move up" from 2 to 1 gives a, c, b,
    // returning row 1, then row 2 on undo.
    const StepCase cases[] = {
        {"add after the first", ThreeSlots,
         [] { return MakeInsertSlotStep(kAddSlotStep, "NewSlot005", 1, kNew, 5, 0); },
         {{"a", kA}, {"b", kB}, {"c", kC}, {"NewSlot005", kNew}}, {"a", "NewSlot005", "b", "c"}, 5, "Add Slot", 1,
         0},
        {"add to a file without slots", NoSlots,
         [] { return MakeInsertSlotStep(kAddSlotStep, "NewSlot001", 0, kNew, 1, 0); },
         {{"NewSlot001", kNew}}, {"NewSlot001"}, 1, "Add Slot", 0, kNoRow},
        {"transfer before the selected", ThreeSlots,
         [] { return MakeInsertSlotStep(kTransferStep, "Import005", 2, kPictured, 5, 2); },
         {{"a", kA}, {"b", kB}, {"c", kC}, {"Import005", kPictured}}, {"a", "b", "Import005", "c"}, 5,
         "Transfer Slot", 2, 2},
        {"delete the middle", ThreeSlots, [] { return MakeDeleteSlotStep("b", 1); }, {{"a", kA}, {"c", kC}},
         {"a", "c"}, 4, "Delete Slot", 1, 1},
        {"delete the last", ThreeSlots, [] { return MakeDeleteSlotStep("c", 2); }, {{"a", kA}, {"b", kB}},
         {"a", "b"}, 4, "Delete Slot", 1, 2},
        {"move up", ThreeSlots, [] { return MakeMoveSlotStep(2, 1); }, {{"a", kA}, {"b", kB}, {"c", kC}},
         {"a", "c", "b"}, 4, "Move Slot Up", 1, 2},
        {"move down", ThreeSlots, [] { return MakeMoveSlotStep(0, 1); }, {{"a", kA}, {"b", kB}, {"c", kC}},
         {"b", "a", "c"}, 4, "Move Slot Down", 1, 0},
        {"edit a value", ThreeSlots,
         [] { return MakeReplaceValueStep(kEditValueStep, "a", 0, {"costumeParameter", "scale"}, 2.5); },
         {{"a", CostumeRecord({{"characterKind", 1}, {"size", 3}, {"scale", 2.5}}, true, "QUFB")},
          {"b", kB},
          {"c", kC}},
         {"a", "b", "c"}, 4, "Edit Value", 0, 0},
        {"edit a nested text", ThreeSlots,
         [] {
             // The path names the member to replace inside the slot's record; the empty path in
             // the overwrite case replaces the whole record.
             return MakeReplaceValueStep(kEditValueStep, "b", 1, {"costumeParameter", "nested", "deep"},
                                         "other");
         },
         {{"a", kA},
          {"b", CostumeRecord({{"characterKind", 2}, {"nested", {{"deep", "other"}}}}, false, "QkJC")},
          {"c", kC}},
         {"a", "b", "c"}, 4, "Edit Value", 1, 1},
        {"overwrite from a picture", ThreeSlots,
         [] { return MakeReplaceValueStep(kOverwriteStep, "c", 2, {}, kPictured); },
         {{"a", kA}, {"b", kB}, {"c", kPictured}}, {"a", "b", "c"}, 4, "Overwrite Costume", 2, 2},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Document document = c.start();
        MainDocument main = document.Main();
        const Snapshot before = Take(document);
        const Snapshot after{c.dictionary.dump(), c.keys, c.counter};
        EditHistory history;

        // Do applies the step at once and returns the row to select; the step is then the one Undo
        // takes back.
        EXPECT_EQ(history.Do(main, c.step()), c.rowAfterApply);
        EXPECT_EQ(Take(document), after);
        EXPECT_STREQ(history.UndoName(), c.stepName);
        EXPECT_EQ(history.RedoName(), nullptr);
        // Two rounds show a step can be reverted and reapplied repeatedly, giving the same
        // document and row each time.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(history.Undo(main), c.rowAfterRevert);
            EXPECT_EQ(Take(document), before);
            EXPECT_FALSE(history.CanUndo());
            EXPECT_STREQ(history.RedoName(), c.stepName);
            EXPECT_EQ(history.Redo(main), c.rowAfterApply);
            EXPECT_EQ(Take(document), after);
            EXPECT_FALSE(history.CanRedo());
        }
        EXPECT_EQ(history.Undo(main), c.rowAfterRevert);
        EXPECT_EQ(Take(document), before);
        // Nothing more to take back or make again: nothing changes.
        EXPECT_EQ(history.Undo(main), kNoRow);
        EXPECT_EQ(Take(document), before);
    }
}

// Trace from a, b, c: deleting a gives b, c; moving row 1 to 0 gives c, b; adding NewSlot005 at 1
// gives c, NewSlot005, b; then its characterKind becomes 9.
TEST(EditHistory, StepsUndoInTurnBackToTheOpenedDocument)
{
    Document document = ThreeSlots();
    MainDocument main = document.Main();
    EditHistory history;
    // states[0] is the opened document and states[i] the one after step i, so undoing step i must
    // give states[i - 1].
    std::vector<Snapshot> states = {Take(document)};
    history.Do(main, MakeDeleteSlotStep("a", 0));
    states.push_back(Take(document));
    history.Do(main, MakeMoveSlotStep(1, 0));
    states.push_back(Take(document));
    history.Do(main, MakeInsertSlotStep(kAddSlotStep, "NewSlot005", 1, kNew, 5, 0));
    states.push_back(Take(document));
    history.Do(main, MakeReplaceValueStep(kEditValueStep, "NewSlot005", 1, {"costumeParameter", "characterKind"}, 9));
    states.push_back(Take(document));
    EXPECT_EQ(document.order.keys, (std::vector<std::string>{"c", "NewSlot005", "b"}));

    for (std::size_t i = states.size() - 1; i > 0; --i) {
        history.Undo(main);
        EXPECT_EQ(Take(document), states[i - 1]) << "after undoing step " << i;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        history.Redo(main);
        EXPECT_EQ(Take(document), states[i]) << "after redoing step " << i;
    }
}

TEST(EditHistory, SavedStateFollowsUndoAndRedo)
{
    Document document = ThreeSlots();
    MainDocument main = document.Main();
    EditHistory history;
    // A fresh history counts the document as it stands as the saved file.
    EXPECT_TRUE(history.MatchesSavedFile());
    history.Do(main, MakeMoveSlotStep(0, 1));
    EXPECT_FALSE(history.MatchesSavedFile());
    history.Undo(main);
    EXPECT_TRUE(history.MatchesSavedFile()) << "undone back to the file";
    history.Redo(main);
    // The saved point becomes the state after the move, so undoing leaves it and redoing returns
    // to it.
    history.MarkSaved();
    EXPECT_TRUE(history.MatchesSavedFile());
    history.Undo(main);
    EXPECT_FALSE(history.MatchesSavedFile()) << "undone away from the saved state";
    history.Redo(main);
    EXPECT_TRUE(history.MatchesSavedFile());

    // A new step after an undo leaves the saved state out of reach.
    history.Undo(main);
    // This Do discards the undone move from the redo list, and the saved state with it.
    history.Do(main, MakeMoveSlotStep(1, 2));
    EXPECT_FALSE(history.CanRedo());
    history.Undo(main);
    EXPECT_FALSE(history.MatchesSavedFile());
    history.Redo(main);
    EXPECT_FALSE(history.MatchesSavedFile());

    history.MarkSaved();
    history.ForgetSaved();
    EXPECT_FALSE(history.MatchesSavedFile()) << "a save that may not have reached the disk";

    // Clear empties both lists, frees all kept bytes and counts the current document as saved.
    history.Clear();
    EXPECT_TRUE(history.MatchesSavedFile());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Bytes(), 0u);
}

TEST(EditHistory, TheByteBoundWinsOverTheNumberOfSteps)
{
    // Deleting keeps the whole record; a move keeps none.
    const json big = CostumeRecord({{"characterKind", 0}}, true, std::string(100000, 'A'));
    Document document;
    document.data.dictionary = json::object();
    // Twelve slots each hold the 100000-character record, so each delete keeps more than 100000
    // bytes.
    for (int i = 0; i < 12; ++i) {
        const std::string key = "s" + std::to_string(i);
        document.data.dictionary[key] = big;
        document.order.keys.push_back(key);
    }
    MainDocument main = document.Main();

    // Five deletes at row 0 remove s0 to s4; three kept deletes would pass 250000 bytes, so the
    // oldest are dropped until two remain.
    EditHistory history(250000);
    for (int i = 0; i < 5; ++i)
        history.Do(main, MakeDeleteSlotStep("s" + std::to_string(i), 0));
    // Two deletes fit the bound, however few that is.
    EXPECT_EQ(history.StepCount(), 2u);
    EXPECT_EQ(history.DroppedSteps(), 3u);
    EXPECT_GT(history.Bytes(), 200000u);
    EXPECT_LE(history.Bytes(), 250000u);
    history.Undo(main);
    history.Undo(main);
    EXPECT_FALSE(history.CanUndo());
    // Undoing the two kept deletes puts back s4, then s3 in front of it; s0 to s2 cannot come
    // back.
    EXPECT_EQ(document.order.keys.front(), "s3") << "the three oldest deletes were dropped";
    EXPECT_TRUE(history.Bytes() < 1000u) << "the records went back to the document";
    history.Clear();
    EXPECT_EQ(history.DroppedSteps(), 0u);

    // Small steps stay while they fit, however many.
    EditHistory roomy(250000);
    // Each move keeps no record, so 500 of them stay within the bound.
    for (int i = 0; i < 500; ++i)
        roomy.Do(main, MakeMoveSlotStep(0, 1));
    EXPECT_EQ(roomy.StepCount(), 500u);
    EXPECT_EQ(roomy.DroppedSteps(), 0u);

    // The step just done stays even when it alone is over the bound.
    EditHistory small(1000);
    // The move is dropped to make room, yet the delete, over 100000 bytes against a bound of 1000,
    // is kept.
    small.Do(main, MakeMoveSlotStep(0, 1));
    small.Do(main, MakeDeleteSlotStep(document.order.keys.front(), 0));
    EXPECT_EQ(small.StepCount(), 1u);
    EXPECT_GT(small.Bytes(), 100000u);
    EXPECT_EQ(small.UndoName(), std::string(kDeleteSlotStep));

    // Dropping the step the file holds: no state counts as saved any more.
    EditHistory tight(0);
    // With a bound of 0, each step pushes out the one before, including the first move, which led
    // away from the saved state.
    tight.Do(main, MakeMoveSlotStep(0, 1));
    tight.Do(main, MakeMoveSlotStep(0, 1));
    EXPECT_EQ(tight.StepCount(), 1u);
    tight.Undo(main);
    EXPECT_FALSE(tight.MatchesSavedFile());
}

TEST(EditHistory, AStepThatNoLongerFitsChangesNothing)
{
    Document document = ThreeSlots();
    MainDocument main = document.Main();
    EditHistory history;
    // NewSlot005 goes to the end as row 3 and the move takes it to row 2, giving a, b, NewSlot005,
    // c.
    history.Do(main, MakeInsertSlotStep(kAddSlotStep, "NewSlot005", 3, kNew, 5, 2));
    history.Do(main, MakeMoveSlotStep(2, 3));
    // Something outside the history changed the order and a record.
    document.order.keys = {"a", "b", "c"};
    document.data.dictionary.erase("NewSlot005");
    const Snapshot now = Take(document);
    // Undoing the move finds the order and the record changed. It throws without touching the
    // document and keeps the step for a later Undo.
    EXPECT_THROW(history.Undo(main), std::runtime_error);
    EXPECT_EQ(Take(document), now);
    EXPECT_TRUE(history.CanUndo());
    // A step refused when first done leaves the undone steps too.
    EXPECT_THROW(history.Do(main, MakeDeleteSlotStep("b", 2)), std::runtime_error);
    EXPECT_THROW(history.Do(main, MakeReplaceValueStep(kEditValueStep, "a", 0, {"costumeParameter", "none"}, 1)),
                 std::runtime_error);
    EXPECT_THROW(history.Do(main, MakeInsertSlotStep(kAddSlotStep, "a", 0, kNew, 5, 0)), std::runtime_error);
    EXPECT_EQ(Take(document), now);
    EXPECT_EQ(history.StepCount(), 2u);
}

} // namespace

namespace {

TEST(EditHistory, ATransferMovesItsEntryInTheImportListOfItsFileOnly)
{
    Document document = ThreeSlots();
    // The import list x, y, z belongs to import file 7, the file number the transfer step records.
    KeyVectorOrder importOrder({"x", "y", "z"});
    ImportSlots import{importOrder, 7};
    MainDocument main = document.Main();
    main.import = &import;
    EditHistory history;
    using Keys = std::vector<std::string>;

    // The transfer inserts Import005 at row 1 of the main list, takes y out of row 1 of file 7's
    // import list, and reports that row through changedRow.
    history.Do(main, MakeTransferSlotStep("Import005", 1, kPictured, 5, 1, "y", 1, 7));
    EXPECT_EQ(importOrder.keys, (Keys{"x", "z"}));
    EXPECT_EQ(import.changedRow, 1u);
    EXPECT_EQ(document.order.keys, (Keys{"a", "Import005", "b", "c"}));
    import.changedRow = kNoRow;
    // changedRow was reset just before, so reading 1 again shows that Undo reports the restored
    // row itself.
    history.Undo(main);
    EXPECT_EQ(importOrder.keys, (Keys{"x", "y", "z"}));
    EXPECT_EQ(import.changedRow, 1u);
    history.Redo(main);
    EXPECT_EQ(importOrder.keys, (Keys{"x", "z"}));

    // Another import file is open: only the main document changes.
    import.file = 8;
    importOrder.keys = {"p"};
    import.changedRow = kNoRow;
    history.Undo(main);
    EXPECT_EQ(document.order.keys, (Keys{"a", "b", "c"}));
    history.Redo(main);
    EXPECT_EQ(document.order.keys, (Keys{"a", "Import005", "b", "c"}));
    EXPECT_EQ(importOrder.keys, Keys{"p"});
    EXPECT_EQ(import.changedRow, kNoRow);
}

} // namespace
