// The arrow keys move from the row the program selected, in both slot lists:
// real key presses through the X server on the shown window.

#include "gui/GuiTestSupport.h"

#include <functional>

#include <wx/notebook.h>
#include <wx/uiaction.h>

#include "core/savefile/SaveFile.h"
#include "gui/SlotListKeys.h"

using nlohmann::json;

namespace {

// A record with its own characterKind and a thumbnail (Transfer needs one).
json Record(int kind)
{
    // All four quadrants of the 4x4 thumbnail are plain white, so characterKind is what tells
    // records apart, and a saved slot can be compared with Record(kind).
    const Rgba white{255, 255, 255, 255};
    return CostumeRecord({{"characterKind", kind}}, true, QuadrantPngBase64(4, 4, white, white, white, white));
}

// Starts the main frame on a save written from slot names, sends real key presses to it, and waits
// with Settle until the window reflects each key before asserting.
class SlotListCursorTest : public FrameTest
{
public:
    // Gives the case lambdas, which receive the fixture by reference, the same access helper that
    // the test bodies use.
    MainFrameTestAccess Ui() const { return Access(); }
    // Slots named by `names`, each with its own characterKind (1, 2, ...).
    static json Slots(const std::vector<std::string>& names)
    {
        // Kinds follow the order of `names`. In Start({"a", "b", "c"}), c gets Record(3), and the
        // saved-file check at the end of the first test relies on that.
        json dictionary = json::object();
        for (std::size_t i = 0; i < names.size(); ++i)
            dictionary[names[i]] = Record(static_cast<int>(i) + 1);
        return dictionary;
    }
    // Writes the default save, then builds, shows and raises the frame so that the X server
    // delivers key presses to it. Events are pumped before the first click lands.
    void Start(const std::vector<std::string>& names)
    {
        m_path = WriteDefaultSave(SaveFileText(InnerDocument(Slots(names))));
        MakeFrame();
        m_frame->Show();
        m_frame->Raise();
        PumpEvents(300);
    }
    wxString WriteSave(const std::string& file, const std::vector<std::string>& names)
    {
        // Writes a further save into the test directory and returns its path as text, ready to
        // hand to FileDialogAnswers.
        return wxString::FromUTF8(m_dir.Write(file, SaveFileText(InnerDocument(Slots(names)))).u8string());
    }
    std::vector<std::string> Keys() const { return Access().SlotKeys(); }
    std::vector<std::string> ImportKeys() const { return Access().ImportKeys(); }
    // An ASSERT in a helper returns only from the helper. Callers that go on after it must check
    // HasFatalFailure, as the case loop does.
    void KeyUntilKeys(int key, int modifiers, const std::vector<std::string>& expected)
    {
        Key(key, modifiers);
        Settle([&] { return Keys() == expected; });
        ASSERT_EQ(Keys(), expected);
    }
    // Waits on the shown slot rather than on the order, for plain arrows that only move the
    // selection.
    void KeyUntilShown(int key, const std::string& expected)
    {
        Key(key);
        Settle([&] { return Access().ShownSlotKey() == expected; });
        ASSERT_EQ(Access().ShownSlotKey(), expected);
    }
    // How many shows started since the recorder began.
    static int Shows(const StatusRecorder& status)
    {
        // StartsWith yields a bool, so each matching message adds exactly one.
        int shows = 0;
        for (const wxString& message : status.Messages())
            shows += message.StartsWith("Loading Costume Slot: ");
        return shows;
    }

    // Set by Start and read back after a save to check what was written.
    std::filesystem::path m_path;
};

TEST_F(SlotListCursorTest, ArrowsAfterAddAndMoveStartFromTheSelectedSlot)
{
    Start({"a", "b", "c"});
    const auto ui = Access();
    ASSERT_TRUE(ClickListRow(ui.SlotList(), 0));
    Settle([&] { return ui.ShownSlotKey() == "a"; });
    ASSERT_EQ(ui.ShownSlotKey(), "a");

    {
        StatusRecorder status;
        // Add inserts below the selected row: with a at row 0, the new slot takes row 1 and is
        // shown.
        KeyUntilKeys('U', wxMOD_CONTROL, {"a", "NewSlot001", "b", "c"});
        EXPECT_EQ(ui.ShownSlotKey(), "NewSlot001");
        EXPECT_EQ(Shows(status), 1); // setting the cursor shows nothing again
    }
    // Up landing on a proves that the cursor moved to row 1 with the new slot.
    KeyUntilShown(WXK_UP, "a");
    // With a selected at row 0, Ctrl-Down moves a below NewSlot001.
    KeyUntilKeys(WXK_DOWN, wxMOD_CONTROL, {"NewSlot001", "a", "b", "c"});
    // Down from a's new row 1 reaches b at row 2.
    KeyUntilShown(WXK_DOWN, "b");
    KeyUntilKeys(WXK_DELETE, wxMOD_NONE, {"NewSlot001", "a", "c"});

    // Saves and answers the overwrite confirmation with Yes.
    wxTEST_DIALOG(ui.Command(wxID_SAVE), ExpectBox("Confirm Overwrite", "", wxID_YES, false));
    // Slots are saved as Player000 onward by row: NewSlot001, a, c.
    const json saved = DecodeCostumeSaveData(ParseJsonText(ReadAll(m_path))).dictionary;
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.at("Player000").at("costumeParameter"), json({{"characterKind", 0}})); // the new slot
    EXPECT_EQ(saved.at("Player001"), Record(1));                                            // a
    EXPECT_EQ(saved.at("Player002"), Record(3));                                            // c
}

// After each command that selects a row, one arrow key moves from that row.
TEST_F(SlotListCursorTest, EachSelectingCommandMovesTheCursorToItsRow)
{
    struct Case
    {
        const char* name;
        int clicked;                                      // the row clicked first
        std::function<void(SlotListCursorTest&)> command; // makes the program select a row
        // The key pressed once the command is done.
        int arrow;
        // The slot that key must show. For example, in "Move up", d is clicked at row 3 and
        // Ctrl-Up moves it to row 2, so Up shows b.
        std::string shownAfter;
    };
    const Case cases[] = {
        {"Add", 0, [](SlotListCursorTest& t) { t.KeyUntilKeys('U', wxMOD_CONTROL, {"a", "NewSlot001", "b", "c", "d"}); },
         WXK_DOWN, "b"},
        {"Add at the end", 3,
         [](SlotListCursorTest& t) { t.KeyUntilKeys('U', wxMOD_CONTROL, {"a", "b", "c", "d", "NewSlot001"}); },
         WXK_UP, "d"},
        {"Move down", 0, [](SlotListCursorTest& t) { t.KeyUntilKeys(WXK_DOWN, wxMOD_CONTROL, {"b", "a", "c", "d"}); },
         WXK_DOWN, "c"},
        {"Move up", 3, [](SlotListCursorTest& t) { t.KeyUntilKeys(WXK_UP, wxMOD_CONTROL, {"a", "b", "d", "c"}); },
         WXK_UP, "b"},
        {"Delete after a move", 0,
         [](SlotListCursorTest& t) {
             t.KeyUntilKeys(WXK_DOWN, wxMOD_CONTROL, {"b", "a", "c", "d"});
             // a was selected at row 1. After the delete, row 1 holds c, so Down shows d.
             t.KeyUntilKeys(WXK_DELETE, wxMOD_NONE, {"b", "c", "d"});
         },
         WXK_DOWN, "d"},
        {"Delete of the last row", 3, [](SlotListCursorTest& t) { t.KeyUntilKeys(WXK_DELETE, wxMOD_NONE, {"a", "b", "c"}); },
         WXK_UP, "b"},
        {"Transfer into the main list", 1,
         [](SlotListCursorTest& t) {
             // The imported slot x takes row 1 in front of the clicked b. Down landing on c means
             // the cursor sits on row 2, where b now is.
             const wxString file = t.WriteSave("import.sav", {"x"});
             FileDialogAnswers answers({file});
             t.Ui().Press(t.Ui().OpenImport());
             t.Ui().SelectImportSlot(0);
             t.Ui().Press(t.Ui().Transfer());
             EXPECT_EQ(t.Keys(), (std::vector<std::string>{"a", "Import001", "b", "c", "d"}));
             // The pressed buttons held the focus; the arrow must go to the slot list.
             t.Ui().SlotList()->SetFocus();
             PumpEvents(100);
         },
         WXK_DOWN, "c"},
        {"Open", 2,
         [](SlotListCursorTest& t) {
             // The answers object lives only inside this lambda, long enough for the open dialog
             // it answers.
             FileDialogAnswers answers({t.WriteSave("other.sav", {"p", "q", "r"})});
             t.Ui().Command(wxID_OPEN);
             EXPECT_EQ(t.Keys(), (std::vector<std::string>{"p", "q", "r"}));
             t.Ui().SlotList()->SetFocus();
             PumpEvents(100);
         },
         WXK_UP, "p"}, // from the first row, not from the row clicked in the file before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh frame; pumping lets the destruction of the old one finish
        // first.
        if (m_frame)
            m_frame->Destroy();
        PumpEvents(50);
        Start({"a", "b", "c", "d"});
        ASSERT_TRUE(ClickListRow(Access().SlotList(), c.clicked));
        Settle([&] { return !Access().ShownSlotKey().empty(); });
        c.command(*this);
        // A failed ASSERT inside the command returned only from the lambda.
        if (HasFatalFailure())
            return;
        KeyUntilShown(c.arrow, c.shownAfter);
    }
}

TEST_F(SlotListCursorTest, ArrowsInTheImportListStartFromTheSelectedSlotAfterATransfer)
{
    Start({"a"});
    const auto ui = Access();
    // Page 1 is the Transfer page, which holds the import list.
    ui.Notebook()->SetSelection(1);
    PumpEvents(200);
    {
        // Scoped so that the file dialog answer applies only to this open.
        FileDialogAnswers answers({WriteSave("import.sav", {"w", "x", "y", "z"})});
        ui.Press(ui.OpenImport());
    }
    ASSERT_TRUE(ClickListRow(ui.ImportList(), 0));
    Settle([&] { return ui.ShownImportSlotKey() == "w"; });
    ASSERT_EQ(ui.ShownImportSlotKey(), "w");
    // Down to x, which the transfer takes; y is then selected in its place.
    Key(WXK_DOWN);
    Settle([&] { return ui.ShownImportSlotKey() == "x"; });
    ASSERT_EQ(ui.ShownImportSlotKey(), "x");
    // The transfer takes x out of the import list.
    ui.Press(ui.Transfer());
    ASSERT_EQ(ImportKeys(), (std::vector<std::string>{"w", "y", "z"}));
    ASSERT_EQ(ui.ShownImportSlotKey(), "y");
    // The Transfer button had the focus; arrows must reach the import list.
    ui.ImportList()->SetFocus();
    PumpEvents(100);

    Key(WXK_DOWN);
    Settle([&] { return ui.ShownImportSlotKey() == "z"; });
    EXPECT_EQ(ui.ShownImportSlotKey(), "z");
}

} // namespace
