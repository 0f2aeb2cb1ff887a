/*
 * GUI tests that drive the main window's undo and redo history with real simulated key presses and
 * with the window's own commands. They check the slot order, the Edit menu's labels and enabled
 * state, the unsaved-changes flag and which slot is shown after each step. UndoKeysTest writes a
 * three-slot save file, shows and raises the frame so keystrokes reach it, and waits after each
 * key until the slot list shows what the test expects. UndoCommandsTest adds a dictionary dump for
 * exact comparison, plus file writing for the Overwrite and Transfer commands. Undoing every step
 * must bring the document back so that saving rewrites the opened bytes.
 */
#include "gui/GuiTestSupport.h"

#include <functional>

#include <wx/notebook.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "gui/GalleryGrid.h"
#include "gui/GalleryPanel.h"
#include "gui/SlotListKeys.h"
#include "core/picture/CostumePicture.h"

using nlohmann::json;

namespace {

// Records that showing leaves as they are, so an unchanged document saves
// as the very bytes it was read from.
json Record(int kind, int size, Rgba colour)
{
    // Each slot gets a 4x4 single-colour thumbnail, so the three records differ in picture as well
    // as in kind and size.
    return CostumeRecord({{"characterKind", kind}, {"size", size}}, true,
                         QuadrantPngBase64(4, 4, colour, colour, colour, colour));
}

// Key order of the file as opened: every test that undoes all its steps expects the slot list to
// return to this.
const std::vector<std::string> kOpened = {"Player000", "Player001", "Player002"};

// The real keys, sent to the shown window through the X server.
class UndoKeysTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Player000's size of 10 is the value the value-box test edits and expects back after its
        // final undo.
        m_path = WriteDefaultSave(SaveFileText(InnerDocument({{"Player000", Record(1, 10, {255, 0, 0, 255})},
                                                               {"Player001", Record(2, 20, {0, 255, 0, 255})},
                                                               {"Player002", Record(3, 30, {0, 0, 255, 255})}})));
        // Captured before the frame exists, so a later save is compared against exactly what was
        // on disk.
        m_original = ReadAll(m_path);
        MakeFrame();
        // The simulator sends input to whatever window holds focus on screen, so the frame is
        // shown, raised and given time to map before any key is sent.
        m_frame->Show();
        m_frame->Raise();
        PumpEvents(300);
    }

    // Clicks 5 pixels inside the window's top-left corner and also calls SetFocus, so both the
    // desktop and wx agree on which window has focus; the pause lets the click's events run.
    void Focus(wxWindow* window)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(5, 5));
        sim.MouseClick();
        window->SetFocus();
        PumpEvents(200);
    }
    // Sends a key down and up with the same modifiers but does not pump events, so the caller must
    // wait for the effect, as PressFor and KeysOnceSettled do.
    void Press(int key, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator sim;
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
    }
    std::vector<std::string> Keys() const { return Access().SlotKeys(); }
    // Presses a key and waits (bounded) until the list shows the expected keys.
    std::vector<std::string> PressFor(const std::vector<std::string>& expected, int key, int modifiers)
    {
        Press(key, modifiers);
        return KeysOnceSettled(expected);
    }
    // Polls every 50 ms for at most 3000 ms until the slot keys match, then pumps 100 ms more so
    // selection and menu updates caused by the same step also land. It returns the actual keys, so
    // a timeout shows up as a readable mismatch in the assertion.
    std::vector<std::string> KeysOnceSettled(const std::vector<std::string>& expected)
    {
        for (int waited = 0; waited < 3000 && Keys() != expected; waited += 50)
            PumpEvents(50);
        PumpEvents(100);
        return Keys();
    }
    // at() throws if the slot or member is missing, which fails the test instead of returning a
    // default.
    json SizeOfFirst() const { return Access().Document().dictionary.at("Player000").at("costumeParameter").at("size"); }
    wxString MenuText(int id) const { return Access().EditMenu()->GetLabelText(id); }
    bool MenuEnabled(int id) const { return Access().EditMenu()->IsEnabled(id); }

    // Delete the first slot, move the next one down, add one after it.
    void DeleteMoveAdd()
    {
        Access().SelectSlot(0);
        Focus(Access().SlotList());
        // Row 0 is selected again after the click, so the keys act on the first slot whatever row
        // the click hit.
        Access().SlotList()->SetSelection(0);
        const std::vector<std::string> deleted = {"Player001", "Player002"};
        // Delete removes Player000; the selection then sits on Player001 at row 0.
        ASSERT_EQ(PressFor(deleted, WXK_DELETE, wxMOD_NONE), deleted);
        const std::vector<std::string> moved = {"Player002", "Player001"};
        // Ctrl+Down moves Player001 below Player002.
        ASSERT_EQ(PressFor(moved, WXK_DOWN, wxMOD_CONTROL), moved);
        const std::vector<std::string> added = {"Player002", "Player001", "NewSlot001"};
        // Ctrl+U adds a slot after the selected Player001; the new name takes the counter from 0
        // to 1. The history now holds delete, move and add, in that order.
        ASSERT_EQ(PressFor(added, 'U', wxMOD_CONTROL), added);
    }

    std::filesystem::path m_path;
    std::string m_original;
};

TEST_F(UndoKeysTest, ThreeUndosBringBackTheFileByteForByte)
{
    const auto ui = Access();
    // Before any step the Undo item has its plain label and is disabled, and so is Redo.
    EXPECT_EQ(MenuText(ID_UNDO_STEP), "Undo");
    EXPECT_FALSE(MenuEnabled(ID_UNDO_STEP));
    EXPECT_FALSE(MenuEnabled(ID_REDO_STEP));
    DeleteMoveAdd();
    EXPECT_EQ(MenuText(ID_UNDO_STEP), "Undo Add Slot");
    EXPECT_TRUE(MenuEnabled(ID_UNDO_STEP));
    EXPECT_FALSE(MenuEnabled(ID_REDO_STEP));
    EXPECT_EQ(ui.SlotCounter(), 1u);

    // The first Ctrl+Z takes back the add, which also returns the new slot's name to the counter.
    EXPECT_EQ(PressFor({"Player002", "Player001"}, 'Z', wxMOD_CONTROL),
              (std::vector<std::string>{"Player002", "Player001"}));
    EXPECT_EQ(ui.SlotCounter(), 0u) << "the name goes back to the counter";
    EXPECT_EQ(ui.ShownSlotKey(), "Player001") << "the slot the new one followed";
    EXPECT_EQ(MenuText(ID_UNDO_STEP), "Undo Move Slot Down");
    EXPECT_EQ(MenuText(ID_REDO_STEP), "Redo Add Slot");
    // The second takes back the move, leaving Player001 selected at row 0.
    EXPECT_EQ(PressFor({"Player001", "Player002"}, 'Z', wxMOD_CONTROL),
              (std::vector<std::string>{"Player001", "Player002"}));
    EXPECT_EQ(ui.SlotList()->GetSelection(), 0);
    // The delete is still applied, so the document still differs from the file.
    EXPECT_TRUE(ui.HasChanges());
    // The third restores Player000, and with it a document equal to the file, so the changed flag
    // clears.
    EXPECT_EQ(PressFor(kOpened, 'Z', wxMOD_CONTROL), kOpened);
    EXPECT_EQ(ui.SlotList()->GetSelection(), 0);
    EXPECT_EQ(ui.ShownSlotKey(), "Player000") << "the deleted slot is shown again";
    EXPECT_FALSE(ui.HasChanges()) << "back to what the file holds";
    EXPECT_EQ(MenuText(ID_UNDO_STEP), "Undo");
    EXPECT_FALSE(MenuEnabled(ID_UNDO_STEP));
    EXPECT_EQ(MenuText(ID_REDO_STEP), "Redo Delete Slot");

    // wxTEST_DIALOG answers the overwrite question with Yes. The bytes can only match if slots
    // whose records were never changed are written back exactly as read.
    wxTEST_DIALOG(ui.Command(wxID_SAVE),
                  ExpectBox("Confirm Overwrite", "Confirm Overwrite :\n" + wxString::FromUTF8(m_path.string()),
                            wxID_YES));
    EXPECT_EQ(ReadAll(m_path), m_original);
    EXPECT_TRUE(MenuEnabled(ID_REDO_STEP)) << "saving keeps the history";
}

TEST_F(UndoKeysTest, RedoReappliesAndTheUnsavedStateFollows)
{
    const auto ui = Access();
    DeleteMoveAdd();
    // Snapshot of the three-step state, which redoing all steps must reproduce exactly.
    const json changed = ui.Document().dictionary;
    // The three presses go out back to back with no wait between them, and the test waits only
    // once at the end, so queued undos must each still apply.
    for (int i = 0; i < 3; ++i)
        Press('Z', wxMOD_CONTROL);
    ASSERT_EQ(KeysOnceSettled(kOpened), kOpened);

    // Ctrl+Shift+Z and, below, Ctrl+Y are both redo keys; the test uses each one.
    EXPECT_EQ(PressFor({"Player001", "Player002"}, 'Z', wxMOD_CONTROL | wxMOD_SHIFT),
              (std::vector<std::string>{"Player001", "Player002"}));
    EXPECT_TRUE(ui.HasChanges()) << "redone away from the file";
    EXPECT_EQ(PressFor({"Player002", "Player001"}, 'Y', wxMOD_CONTROL),
              (std::vector<std::string>{"Player002", "Player001"}));
    EXPECT_EQ(PressFor({"Player002", "Player001", "NewSlot001"}, 'Z', wxMOD_CONTROL | wxMOD_SHIFT),
              (std::vector<std::string>{"Player002", "Player001", "NewSlot001"}));
    EXPECT_EQ(ui.SlotCounter(), 1u);
    EXPECT_EQ(ui.ShownSlotKey(), "NewSlot001");
    EXPECT_EQ(ui.SlotList()->GetSelection(), 2);
    // After all three redos the whole dictionary equals the snapshot, not just the key order.
    EXPECT_EQ(ui.Document().dictionary, changed);
    EXPECT_FALSE(MenuEnabled(ID_REDO_STEP));

    // Undone back to the file: closing asks nothing.
    for (int i = 0; i < 3; ++i)
        Press('Z', wxMOD_CONTROL);
    ASSERT_EQ(KeysOnceSettled(kOpened), kOpened);
    EXPECT_FALSE(ui.HasChanges());
    // The weak reference becomes null when the frame is destroyed; pumping lets the deferred
    // destruction run.
    wxWeakRef<MainFrame> frame(m_frame);
    m_frame->Close();
    PumpEvents(30);
    EXPECT_FALSE(frame) << "the window closed without a question";
    // Cleared so the fixture no longer holds a pointer to the destroyed window.
    if (!frame)
        m_frame = nullptr;
}

TEST_F(UndoKeysTest, UndoAfterSavingCountsAsAChange)
{
    const auto ui = Access();
    DeleteMoveAdd();
    // Saving makes the three-step state the saved state, so the changed flag is now measured
    // against it.
    wxTEST_DIALOG(ui.Command(wxID_SAVE),
                  ExpectBox("Confirm Overwrite", "Confirm Overwrite :\n" + wxString::FromUTF8(m_path.string()),
                            wxID_YES));
    EXPECT_FALSE(ui.HasChanges());
    const std::vector<std::string> undone = {"Player002", "Player001"};
    // Undoing the add moves away from the saved state, so the document counts as changed even
    // though it is one step nearer the original file.
    EXPECT_EQ(PressFor(undone, 'Z', wxMOD_CONTROL), undone);
    EXPECT_TRUE(ui.HasChanges());
    // Closing now asks; Cancel keeps the window open for the redo below.
    wxTEST_DIALOG(m_frame->Close(),
                  ExpectBox("Unsaved Changes", "Save changes to costume.sav before closing?", wxID_CANCEL));
    const std::vector<std::string> redone = {"Player002", "Player001", "NewSlot001"};
    EXPECT_EQ(PressFor(redone, 'Y', wxMOD_CONTROL), redone);
    // Redoing the add lands back on the saved state, so the flag clears again.
    EXPECT_FALSE(ui.HasChanges()) << "redone back to the saved state";
}

TEST_F(UndoKeysTest, CtrlZInTheValueBoxUndoesTypingThenTheCommittedEdit)
{
    const auto ui = Access();
    ui.SelectSlot(0);
    // Open the value box on the value of "size", as a click in the tree does.
    wxTreeCtrl* tree = ui.Tree();
    // Walks the top-level members under the tree's root until it finds "size"; its first child is
    // the value item that opens the value box.
    wxTreeItemIdValue cookie;
    wxTreeItemId member = tree->GetFirstChild(tree->GetRootItem(), cookie);
    while (member.IsOk() && tree->GetItemText(member) != "size")
        member = tree->GetNextChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(member.IsOk());
    tree->SelectItem(tree->GetFirstChild(member, cookie));
    ASSERT_EQ(ui.ValueText()->GetValue(), "10");
    Focus(ui.ValueText());
    // The caret goes to the end so the typed 5 appends: "10" becomes "105".
    ui.ValueText()->SetInsertionPointEnd();

    // Typing, then Enter: one step of the document.
    Press('5');
    Press(WXK_RETURN);
    // Enter commits the text as one document step; the loop waits until the stored size reads 105.
    for (int waited = 0; waited < 3000 && SizeOfFirst() != 105;
         waited += 50)
        PumpEvents(50);
    ASSERT_EQ(SizeOfFirst(), 105);
    EXPECT_EQ(MenuText(ID_UNDO_STEP), "Undo Edit Value");

    // More typing; Ctrl+Z takes back the typing, and the stored value stays.
    Press('7');
    for (int waited = 0; waited < 3000 && ui.ValueText()->GetValue() != "1057"; waited += 50)
        PumpEvents(50);
    ASSERT_EQ(ui.ValueText()->GetValue(), "1057");
    // With uncommitted typing present, Ctrl+Z undoes the typing in the box and leaves the
    // document's steps alone.
    Press('Z', wxMOD_CONTROL);
    for (int waited = 0; waited < 3000 && ui.ValueText()->GetValue() != "105"; waited += 50)
        PumpEvents(50);
    PumpEvents(200);
    EXPECT_EQ(ui.ValueText()->GetValue(), "105");
    EXPECT_EQ(SizeOfFirst(), 105) << "no slot step undone while typing was left";
    // Ctrl+Shift+Z redoes the typing inside the box, and the next Ctrl+Z removes it again.
    Press('Z', wxMOD_CONTROL | wxMOD_SHIFT);
    for (int waited = 0; waited < 3000 && ui.ValueText()->GetValue() != "1057"; waited += 50)
        PumpEvents(50);
    EXPECT_EQ(ui.ValueText()->GetValue(), "1057");
    Press('Z', wxMOD_CONTROL);
    for (int waited = 0; waited < 3000 && ui.ValueText()->GetValue() != "105"; waited += 50)
        PumpEvents(50);
    ASSERT_EQ(ui.ValueText()->GetValue(), "105");

    // No typing left since Enter: the same key takes back the committed edit.
    Press('Z', wxMOD_CONTROL);
    for (int waited = 0; waited < 3000 && SizeOfFirst() != 10; waited += 50)
        PumpEvents(50);
    PumpEvents(200);
    EXPECT_EQ(SizeOfFirst(), 10);
    EXPECT_FALSE(ui.HasChanges());
    EXPECT_EQ(ui.ShownSlotKey(), "Player000");
    EXPECT_EQ(ui.ValueText()->GetValue(), "10");
    EXPECT_FALSE(MenuEnabled(ID_UNDO_STEP));
    EXPECT_EQ(MenuText(ID_REDO_STEP), "Redo Edit Value");
}

// Ctrl+Up and Ctrl+Down move the slot wherever the focus is, even in a
// control that has its own use for arrow keys.
TEST_F(UndoKeysTest, CtrlUpAndDownMoveTheSlotFromTheGalleryAndTheTree)
{
    const auto ui = Access();
    // Each case names a focus target for the trace and supplies a function that switches the
    // notebook page and returns the window to focus.
    struct Case
    {
        const char* focus;
        std::function<wxWindow*()> window;
    };
    const std::vector<Case> cases = {
        {"a Gallery picture",
         [&]() -> wxWindow* {
             // FindPage returns an int, while SetSelection takes a size_t.
             ui.Notebook()->SetSelection(static_cast<size_t>(ui.Notebook()->FindPage(ui.Gallery())));
             PumpEvents(300);
             return ui.Gallery()->Grid();
         }},
        {"the parameter tree",
         [&]() -> wxWindow* {
             ui.Notebook()->SetSelection(0);
             PumpEvents(300);
             return ui.Tree();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        // Each case starts from Player001 at row 1; the previous case's Ctrl+Up has already
        // restored the opened order.
        ui.SelectSlot(1);
        wxWindow* window = c.window();
        Focus(window);
        ASSERT_EQ(wxWindow::FindFocus(), window);
        // The tree's own cursor is recorded, so the test can check that Ctrl+Down moved the slot
        // and not the tree item.
        const wxTreeItemId cursor = ui.Tree()->GetFocusedItem();
        const std::vector<std::string> down = {"Player000", "Player002", "Player001"};
        // Player001 moves from row 1 to row 2, and the selection follows it.
        EXPECT_EQ(PressFor(down, WXK_DOWN, wxMOD_CONTROL), down);
        EXPECT_EQ(ui.SlotList()->GetSelection(), 2);
        if (window == ui.Tree())
            EXPECT_EQ(ui.Tree()->GetFocusedItem(), cursor) << "the tree's cursor stays";
        // Ctrl+Up brings it back to row 1, and the opened order returns.
        EXPECT_EQ(PressFor(kOpened, WXK_UP, wxMOD_CONTROL), kOpened);
        EXPECT_EQ(ui.SlotList()->GetSelection(), 1);
        EXPECT_EQ(wxWindow::FindFocus(), window) << "the focus stays where it was";
    }
}

// The Gallery's filter field has no typing of its own to take back: there
// Ctrl+Z and Ctrl+Y act on the document.
TEST_F(UndoKeysTest, CtrlZAndCtrlYFromTheGalleryFilterActOnTheDocument)
{
    const auto ui = Access();
    DeleteMoveAdd();
    ui.Notebook()->SetSelection(static_cast<size_t>(ui.Notebook()->FindPage(ui.Gallery())));
    PumpEvents(300);
    Focus(ui.Gallery()->FilterField());
    ASSERT_EQ(wxWindow::FindFocus(), ui.Gallery()->FilterField());
    const std::vector<std::string> undone = {"Player002", "Player001"};
    EXPECT_EQ(PressFor(undone, 'Z', wxMOD_CONTROL), undone);
    const std::vector<std::string> redone = {"Player002", "Player001", "NewSlot001"};
    EXPECT_EQ(PressFor(redone, 'Y', wxMOD_CONTROL), redone);
    // The filter stays empty, so the Z and Y keys were not typed into it as text.
    EXPECT_EQ(ui.Gallery()->FilterField()->GetValue(), "");
}

} // namespace

namespace {

// Overwrite and Transfer through the window's own commands, each undone and redone.
TEST_F(UndoKeysTest, TheEditMenuSaysWhenTheOldestChangesWereDropped)
{
    // A bound smaller than one step: each new step drops the one before.
    Access().BoundHistory(1);
    // The notice counts as shown when the Edit menu holds an item with the ID_HISTORY_DROPPED id.
    auto noticeShown = [this] { return Access().EditMenu()->FindItem(ID_HISTORY_DROPPED) != nullptr; };
    DeleteMoveAdd();
    EXPECT_EQ(MenuText(ID_UNDO_STEP), "Undo Add Slot");
    ASSERT_TRUE(noticeShown());
    // With three steps and room for one, the delete and the move are the 2 dropped changes; a
    // bound of 1 appears as 0 MB.
    EXPECT_EQ(MenuText(ID_HISTORY_DROPPED), "Oldest 2 changes dropped to keep the history within 0 MB");
    // The notice item is disabled: it informs and cannot be chosen.
    EXPECT_FALSE(MenuEnabled(ID_HISTORY_DROPPED));
    // Only the last step can be taken back.
    Access().Command(ID_UNDO_STEP);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Player002", "Player001"}));
    // Once the one kept step is undone, nothing is left to undo, yet the notice stays.
    EXPECT_FALSE(MenuEnabled(ID_UNDO_STEP));
    EXPECT_TRUE(noticeShown());
}

class UndoCommandsTest : public UndoKeysTest
{
protected:
    // A serialized dictionary compares key order and every value in one string comparison.
    std::string Dump() const { return Access().Document().dictionary.dump(); }
    // Writes into the fixture's directory and returns the path as a wxString, which is the form
    // the file dialog answers take.
    wxString WriteFile(const std::string& name, const std::string& bytes) const
    {
        return wxString::FromUTF8(m_dir.Write(name, bytes).u8string());
    }
};

TEST_F(UndoCommandsTest, OverwriteAndTransferComeBackExactly)
{
    const auto ui = Access();
    const std::string opened = Dump();

    // Overwrite the second slot from a picture.
    const json pictured = CostumeRecord({{"characterKind", 5}, {"hat", 2}}, false);
    std::string picture;
    std::string error;
    ASSERT_TRUE(BuildCostumePicture(QuadrantPng(4, 4, {9, 9, 9, 255}, {9, 9, 9, 255}, {9, 9, 9, 255}, {9, 9, 9, 255}),
                                    pictured, picture, error))
        << error;
    ui.SelectSlot(1);
    {
        // The answers are scoped to the block, so only the Overwrite button's file dialog receives
        // hat.png.
        FileDialogAnswers answers({WriteFile("hat.png", picture)});
        ui.Press(ui.Overwrite());
    }
    const std::string overwritten = Dump();
    ASSERT_NE(overwritten, opened);
    EXPECT_EQ(MenuText(ID_UNDO_STEP), "Undo Overwrite Costume");
    // Slot 2 is shown before the undo, so the test can see the undo switch back to the slot it
    // changed.
    ui.SelectSlot(2);
    ui.Command(ID_UNDO_STEP);
    EXPECT_EQ(Dump(), opened);
    EXPECT_EQ(ui.ShownSlotKey(), "Player001") << "the slot the step changed is shown";
    EXPECT_EQ(ui.SlotList()->GetSelection(), 1);
    EXPECT_FALSE(ui.HasChanges());
    ui.Command(ID_REDO_STEP);
    EXPECT_EQ(Dump(), overwritten);
    EXPECT_TRUE(ui.HasChanges());
    // Undone again so the transfer below starts from the opened document.
    ui.Command(ID_UNDO_STEP);

    // Transfer a slot from an import file before the selected one.
    {
        // The import file holds one slot, "x", with a thumbnail.
        FileDialogAnswers answers({WriteFile("import.sav", SaveFileText(InnerDocument({{"x", Record(4, 40, {1, 2, 3, 255})}})))});
        ui.Press(ui.OpenImport());
    }
    ui.SelectImportSlot(0);
    ui.SelectSlot(1);
    // Transfer inserts the chosen import slot before the selected slot 1, under a counter-based
    // name: Import001, counter 1.
    ui.Press(ui.Transfer());
    const std::vector<std::string> transferred = {"Player000", "Import001", "Player001", "Player002"};
    ASSERT_EQ(Keys(), transferred);
    const std::string withImport = Dump();
    EXPECT_EQ(ui.SlotCounter(), 1u);
    EXPECT_EQ(MenuText(ID_UNDO_STEP), "Undo Transfer Slot");
    ui.Command(ID_UNDO_STEP);
    EXPECT_EQ(Keys(), kOpened);
    EXPECT_EQ(Dump(), opened);
    EXPECT_EQ(ui.SlotCounter(), 0u);
    // Undo shows the slot the import was inserted before, and it returns the counter to 0.
    EXPECT_EQ(ui.ShownSlotKey(), "Player001") << "the slot the transfer went before";
    EXPECT_FALSE(ui.HasChanges());
    ui.Command(ID_REDO_STEP);
    EXPECT_EQ(Keys(), transferred);
    EXPECT_EQ(Dump(), withImport);
    EXPECT_EQ(ui.SlotCounter(), 1u);
    EXPECT_EQ(ui.ShownSlotKey(), "Import001");
    // With nothing left to redo, the Redo item drops the step name and is disabled.
    EXPECT_EQ(MenuText(ID_REDO_STEP), "Redo");
    EXPECT_FALSE(MenuEnabled(ID_REDO_STEP));
}

} // namespace
