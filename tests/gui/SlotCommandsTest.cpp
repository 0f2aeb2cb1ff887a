/*
 * Exercises Add, Delete, Move Up and Move Down on the slot list. It checks where each command puts
 * slots, what ends up selected and shown, the slot limit and the NewSlot name counter, and that
 * commands address records by key. Start writes a default save and builds the frame. Keys reads
 * the list order, and DocumentKeys reads the document's key order, which is sorted, so tests
 * compare it with a sorted copy of the list. SlotKeysTest sends real key presses to a shown,
 * focused window and polls with bounded waits, because those events arrive later.
 */
#include "gui/GuiTestSupport.h"

#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "gui/SlotListKeys.h"

using nlohmann::json;

namespace {

// A record with allowR15Mode true, which every case checks after any command to show that moves
// and deletes rewrite no record.
const json kRecord = CostumeRecord({{"characterKind", 1}, {"size", 3}});
// A record made by Add and shown once.
const json kShownNew = {{"allowR15Mode", true},
                        {"base64ThumbnailImage", nullptr},
                        {"costumeParameter", {{"characterKind", 0}}}};

class SlotCommandsTest : public FrameTest
{
protected:
    void Start(const json& dictionary)
    {
        WriteDefaultSave(SaveFileText(InnerDocument(dictionary)));
        MakeFrame();
    }
    // A file with `count` slots named s0000, s0001, ...
    void StartWithSlots(int count)
    {
        json dictionary = json::object();
        // "s%04d" gives s0000 through s1199 for up to 10000 slots. The zero padding makes sorted
        // key order equal numeric order, so list index i holds s i: index 1199 holds s1199.
        char name[16];
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "s%04d", i);
            dictionary[name] = kRecord;
        }
        Start(dictionary);
    }
    std::vector<std::string> Keys() const { return Access().SlotKeys(); }
    std::vector<std::string> DocumentKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& item : Access().Document().dictionary.items())
            keys.push_back(item.key());
        return keys;
    }
};

struct CommandCase
{
    const char* name;
    int selection; // -1: nothing selected
    std::vector<int> commands;
    std::vector<std::string> keys;
    int selectionAfter;
    std::string shownAfter;
};

TEST_F(SlotCommandsTest, PositionsAndSelectionsOfEachCommand)
{
    // Each case reloads the slots a, b and c. Add goes after the selection, or at the end when
    // nothing is selected. Delete selects the slot that moves into the freed index, or the new
    // last one: deleting index 2 selects b at index 1. Moves at an edge change nothing.
    const CommandCase cases[] = {
        {"add after the first", 0, {ID_ADD_SLOT}, {"a", "NewSlot001", "b", "c"}, 1, "NewSlot001"},
        {"second add follows the first", 0, {ID_ADD_SLOT, ID_ADD_SLOT}, {"a", "NewSlot001", "NewSlot002", "b", "c"},
         2, "NewSlot002"},
        {"add after the last", 2, {ID_ADD_SLOT}, {"a", "b", "c", "NewSlot001"}, 3, "NewSlot001"},
        {"add with nothing selected", -1, {ID_ADD_SLOT}, {"a", "b", "c", "NewSlot001"}, 3, "NewSlot001"},
        {"delete the middle", 1, {ID_DELETE_SLOT}, {"a", "c"}, 1, "c"},
        {"delete the last", 2, {ID_DELETE_SLOT}, {"a", "b"}, 1, "b"},
        {"delete the first", 0, {ID_DELETE_SLOT}, {"b", "c"}, 0, "b"},
        {"delete with nothing selected", -1, {ID_DELETE_SLOT}, {"a", "b", "c"}, -1, ""},
        {"move up", 1, {ID_MOVE_SLOT_UP}, {"b", "a", "c"}, 0, "b"},
        {"move up the first", 0, {ID_MOVE_SLOT_UP}, {"a", "b", "c"}, 0, "a"},
        {"move down", 0, {ID_MOVE_SLOT_DOWN}, {"b", "a", "c"}, 1, "a"},
        {"move down twice", 0, {ID_MOVE_SLOT_DOWN, ID_MOVE_SLOT_DOWN}, {"b", "c", "a"}, 2, "a"},
        {"move down the last", 2, {ID_MOVE_SLOT_DOWN}, {"a", "b", "c"}, 2, "c"},
        {"move with nothing selected", -1, {ID_MOVE_SLOT_UP, ID_MOVE_SLOT_DOWN}, {"a", "b", "c"}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh frame for each case: the previous one is destroyed and events are pumped until
        // it is gone.
        if (m_frame) {
            m_frame->Destroy();
            PumpEvents(10);
        }
        const json dictionary = {{"a", kRecord}, {"b", kRecord}, {"c", kRecord}};
        Start(dictionary);
        const auto ui = Access();
        if (c.selection >= 0)
            ui.SelectSlot(c.selection);
        for (int command : c.commands)
            ui.Command(command);

        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(ui.SlotList()->GetSelection(), c.selectionAfter);
        EXPECT_EQ(ui.ShownSlotKey(), c.shownAfter);
        // The list and the document hold the same slots; moves touch no record.
        std::vector<std::string> sorted = c.keys;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(DocumentKeys(), sorted);
        for (const std::string& key : c.keys)
            EXPECT_EQ(ui.Document().dictionary.at(key).at("allowR15Mode"), true);
        // A shown new slot holds exactly kShownNew and enables Overwrite.
        if (c.shownAfter.rfind("NewSlot", 0) == 0) {
            EXPECT_EQ(ui.Document().dictionary.at(c.shownAfter), kShownNew);
            EXPECT_TRUE(ui.Overwrite()->IsEnabled());
        }
    }
}

TEST_F(SlotCommandsTest, LimitRefusesAddWithoutMovingTheCounter)
{
    // 998 loaded plus one added makes 999, the limit, with the counter at 1. The next Add is
    // refused with "Max Slot Reached", leaving selection and counter alone. After one delete, Add
    // makes NewSlot002, so the counter is not reused.
    StartWithSlots(998);
    const auto ui = Access();
    ui.SelectSlot(997);
    ui.Command(ID_ADD_SLOT);
    EXPECT_EQ(ui.SlotList()->GetCount(), 999u);
    EXPECT_EQ(ui.SlotCounter(), 1u);

    wxTEST_DIALOG(ui.Command(ID_ADD_SLOT), ExpectBox("Message", "Max Slot Reached"));
    EXPECT_EQ(ui.SlotList()->GetCount(), 999u);
    EXPECT_EQ(ui.Document().dictionary.size(), 999u);
    EXPECT_EQ(ui.SlotList()->GetSelection(), 998);
    EXPECT_EQ(ui.SlotCounter(), 1u);

    ui.Command(ID_DELETE_SLOT);
    ui.Command(ID_ADD_SLOT);
    EXPECT_EQ(ui.ShownSlotKey(), "NewSlot002");
    EXPECT_EQ(ui.SlotList()->GetCount(), 999u);
}

TEST_F(SlotCommandsTest, LoadedFileOverTheLimitCanBeShownMovedAndDeletedFrom)
{
    // A file with 1200 slots loads whole, and its slots can be moved, but Add is refused.
    StartWithSlots(1200);
    const auto ui = Access();
    ui.SelectSlot(1199);
    ui.Command(ID_MOVE_SLOT_UP);
    EXPECT_EQ(Keys()[1198], "s1199");
    EXPECT_EQ(ui.ShownSlotKey(), "s1199");
    wxTEST_DIALOG(ui.Command(ID_ADD_SLOT), ExpectBox("Message", "Max Slot Reached"));

    ui.SelectSlot(0);
    // 201 deletes at index 0 remove s0000 through s0200, leaving 999 slots with s0201 shown; Add
    // is still refused at exactly 999.
    for (int i = 0; i < 201; ++i)
        ui.Command(ID_DELETE_SLOT);
    EXPECT_EQ(ui.SlotList()->GetCount(), 999u);
    EXPECT_EQ(ui.ShownSlotKey(), "s0201");
    wxTEST_DIALOG(ui.Command(ID_ADD_SLOT), ExpectBox("Message", "Max Slot Reached"));
    EXPECT_EQ(ui.SlotCounter(), 0u);

    // At 998 slots Add succeeds, inserting NewSlot001 after the selected index 0.
    ui.Command(ID_DELETE_SLOT);
    ui.Command(ID_ADD_SLOT);
    EXPECT_EQ(ui.SlotList()->GetCount(), 999u);
    EXPECT_EQ(Keys()[1], "NewSlot001");
}

TEST_F(SlotCommandsTest, DeletingTheOnlySlotClearsTheViewAndKeepsAddUsable)
{
    const std::string png = QuadrantPngBase64(4, 4, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                              {255, 255, 255, 255});
    Start({{"only", CostumeRecord({{"characterKind", 3}, {"v", 1}}, false, png)}});
    const auto ui = Access();
    ui.SelectSlot(0);
    ASSERT_TRUE(ui.ThumbnailBitmap().IsOk());
    ASSERT_TRUE(ui.Export()->IsEnabled());
    // The value box is enabled and given text so the delete can be seen clearing it.
    ui.ValueText()->Enable();
    ui.ValueText()->SetValue("typed");

    ui.Command(ID_DELETE_SLOT);
    EXPECT_TRUE(ui.SlotList()->IsEmpty());
    EXPECT_TRUE(ui.Document().dictionary.empty());
    EXPECT_FALSE(ui.ThumbnailBitmap().IsOk());
    EXPECT_TRUE(TreeLines(ui.Tree()).empty());
    EXPECT_FALSE(ui.Tree()->GetRootItem().IsOk());
    EXPECT_FALSE(ui.ValueText()->IsEnabled());
    EXPECT_TRUE(ui.ValueText()->IsEmpty());
    EXPECT_FALSE(ui.Export()->IsEnabled());
    EXPECT_FALSE(ui.Overwrite()->IsEnabled());
    EXPECT_TRUE(ui.SlotCommandsAre(true));
    // CostumeRecord was given false, and the box keeps that value after the delete.
    EXPECT_FALSE(ui.AllowR15Mode()->GetValue()) << "the check box keeps its last value";
    EXPECT_TRUE(ui.ShownSlotKey().empty());

    // Delete and Move on the empty list do nothing; Add starts it again.
    ui.Command(ID_DELETE_SLOT);
    ui.Command(ID_MOVE_SLOT_DOWN);
    ui.Command(ID_ADD_SLOT);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"NewSlot001"}));
    EXPECT_EQ(ui.SlotList()->GetSelection(), 0);
    EXPECT_EQ(ui.ShownSlotKey(), "NewSlot001");
    EXPECT_TRUE(ui.Overwrite()->IsEnabled());
    EXPECT_EQ(TreeLines(ui.Tree()), (std::vector<std::string>{"characterKind", "  0"}));
}

TEST_F(SlotCommandsTest, NewNamesSkipNamesTheFileAlreadyHolds)
{
    // The counter skips names the file already holds: 001 and 002 exist, so Add makes NewSlot003
    // after index 0 and leaves the counter at 3.
    Start({{"NewSlot001", kRecord}, {"NewSlot002", kRecord}});
    const auto ui = Access();
    ui.SelectSlot(0);
    ui.Command(ID_ADD_SLOT);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"NewSlot001", "NewSlot003", "NewSlot002"}));
    EXPECT_EQ(ui.Document().dictionary.at("NewSlot001").at("costumeParameter"), kRecord.at("costumeParameter"))
        << "no record is replaced";
    EXPECT_EQ(ui.Document().dictionary.at("NewSlot002"), kRecord);
    EXPECT_EQ(ui.SlotCounter(), 3u);
}

TEST_F(SlotCommandsTest, CommandsFindRecordsByKeyNotByLabel)
{
    // A key with an embedded NUL sorts after "a" and is listed with an escaped label, "a\x00b".
    // Label and key differ, so the move and the delete succeed only if they look the record up by
    // its key.
    const std::string odd("a\0b", 3);
    Start({{odd, kRecord}, {"a", CostumeRecord({{"characterKind", 9}})}});
    const auto ui = Access();
    ASSERT_EQ(Keys(), (std::vector<std::string>{"a", odd}));
    ui.SelectSlot(1);
    ui.Command(ID_MOVE_SLOT_UP);
    EXPECT_EQ(Keys(), (std::vector<std::string>{odd, "a"}));
    EXPECT_EQ(ui.SlotList()->GetString(0), "a\\x00b");
    ui.SelectSlot(0);
    // After the move the NUL key sits at index 0, so this delete removes it and leaves "a" with
    // characterKind 9.
    ui.Command(ID_DELETE_SLOT);
    EXPECT_EQ(DocumentKeys(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ui.Document().dictionary.at("a")["costumeParameter"]["characterKind"], 9);
}

// The real keys, sent to the shown window through the X server.
class SlotKeysTest : public SlotCommandsTest
{
protected:
    // Shows and raises the frame, then clicks 5 pixels inside the window so it gets real focus
    // through the X server before any key is sent.
    void ShowAndFocus(wxWindow* window)
    {
        m_frame->Show();
        m_frame->Raise();
        PumpEvents(300);
        wxUIActionSimulator sim;
        sim.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(5, 5));
        sim.MouseClick();
        window->SetFocus();
        PumpEvents(200);
    }
    void Press(int key, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator sim;
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
    }
    // The keys travel through the X server: wait (bounded) until the list
    // shows the expected keys, then a little more so a late change shows too.
    std::vector<std::string> KeysOnceSettled(const std::vector<std::string>& expected)
    {
        // Polls in 50 ms steps for at most 3000 ms, then pumps 100 ms more.
        for (int waited = 0; waited < 3000 && Keys() != expected; waited += 50)
            PumpEvents(50);
        PumpEvents(100);
        return Keys();
    }
};

TEST_F(SlotKeysTest, DeleteInATextFieldEditsTheText)
{
    Start({{"a", CostumeRecord({{"characterKind", 1}, {"size", 12345}})}, {"b", kRecord}});
    const auto ui = Access();
    ui.SelectSlot(0);
    // Open the value box on the value of "size", as a click in the tree does.
    wxTreeCtrl* tree = ui.Tree();
    wxTreeItemIdValue cookie;
    wxTreeItemId member = tree->GetFirstChild(tree->GetRootItem(), cookie);
    while (member.IsOk() && tree->GetItemText(member) != "size")
        member = tree->GetNextChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(member.IsOk());
    tree->SelectItem(tree->GetFirstChild(member, cookie));
    ASSERT_TRUE(ui.ValueText()->IsEnabled());
    ASSERT_EQ(ui.ValueText()->GetValue(), "12345");
    ShowAndFocus(ui.ValueText());
    // With the caret after the first character, Delete removes the "2": "12345" becomes "1345".
    ui.ValueText()->SetInsertionPoint(1);

    Press(WXK_DELETE);
    for (int waited = 0; waited < 3000 && ui.ValueText()->GetValue() == "12345"; waited += 50)
        PumpEvents(50);
    PumpEvents(100);
    EXPECT_EQ(ui.ValueText()->GetValue(), "1345");
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b"}));

    // At the end of the text there is nothing to delete, and still no slot goes.
    ui.ValueText()->SetInsertionPointEnd();
    // The caret is at the end, so Delete changes nothing; 500 ms gives a stray slot delete time to
    // show up.
    Press(WXK_DELETE);
    PumpEvents(500);
    EXPECT_EQ(ui.ValueText()->GetValue(), "1345");
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SlotKeysTest, AcceleratorsWorkFromTheList)
{
    Start({{"a", kRecord}, {"b", kRecord}, {"c", kRecord}});
    const auto ui = Access();
    ui.SelectSlot(0);
    ShowAndFocus(ui.SlotList());
    ui.SlotList()->SetSelection(0);

    const std::vector<std::string> added = {"a", "NewSlot001", "b", "c"};
    // Ctrl+U adds a slot after the selected a, and the new slot becomes the selection the
    // following keys move.
    Press('U', wxMOD_CONTROL);
    EXPECT_EQ(KeysOnceSettled(added), added);
    // GTK's list would take Ctrl+Up and Ctrl+Down for itself.
    const std::vector<std::string> down = {"a", "b", "NewSlot001", "c"};
    // Ctrl+Down moves NewSlot001 below b; the two Ctrl+Up presses then take it to the top, and
    // Delete removes it, which shows a.
    Press(WXK_DOWN, wxMOD_CONTROL);
    EXPECT_EQ(KeysOnceSettled(down), down);
    const std::vector<std::string> up = {"NewSlot001", "a", "b", "c"};
    Press(WXK_UP, wxMOD_CONTROL);
    Press(WXK_UP, wxMOD_CONTROL);
    EXPECT_EQ(KeysOnceSettled(up), up);
    const std::vector<std::string> deleted = {"a", "b", "c"};
    Press(WXK_DELETE);
    EXPECT_EQ(KeysOnceSettled(deleted), deleted);
    EXPECT_EQ(ui.ShownSlotKey(), "a");
}

TEST_F(SlotKeysTest, ASlotThatCannotBeShownCanStillBeMovedAndDeleted)
{
    // No allowR15Mode: showing it fails.
    const json broken = {{"costumeParameter", {{"characterKind", 1}}}};
    Start({{"a", broken}, {"b", kRecord}, {"c", kRecord}});
    wxTEST_DIALOG(ShowAndFocus(Access().SlotList()), ExceptionBox());
    ASSERT_EQ(Access().SlotList()->GetSelection(), 0);
    // The failed show leaves Overwrite and the value box off, yet Ctrl+Down and Delete still act
    // on the selected slot.
    EXPECT_FALSE(Access().Overwrite()->IsEnabled());
    EXPECT_FALSE(Access().ValueText()->IsEnabled());

    const std::vector<std::string> moved = {"b", "a", "c"};
    Press(WXK_DOWN, wxMOD_CONTROL);
    EXPECT_EQ(KeysOnceSettled(moved), moved);
    const std::vector<std::string> deleted = {"b", "c"};
    Press(WXK_DELETE);
    EXPECT_EQ(KeysOnceSettled(deleted), deleted);
    EXPECT_FALSE(Access().Document().dictionary.contains("a"));
}

} // namespace
