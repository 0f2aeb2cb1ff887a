#include "gui/GuiTestSupport.h"

#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/valtext.h>

#include "core/editing/ValueEditing.h"
#include "core/savefile/SaveFile.h"

using nlohmann::json;

namespace {

class EditValueTest : public FrameTest
{
protected:
    void Start(const json& dictionary)
    {
        WriteDefaultSave(SaveFileText(InnerDocument(dictionary)));
        MakeFrame();
    }
    void Show(const wxString& name) { Access().SelectSlot(Access().SlotList()->FindString(name, true)); }
    const json& Record(const std::string& name) const { return Access().Document().dictionary.at(name); }
    wxTreeCtrl* Tree() const { return Access().Tree(); }
    wxTextCtrl* Box() const { return Access().ValueText(); }

    // The item reached by these labels from the root; "label#n" is the n-th
    // child with that label (the first when no number is given).
    wxTreeItemId Item(const std::vector<std::string>& labels) const
    {
        wxTreeItemId item = Tree()->GetRootItem();
        for (const std::string& step : labels) {
            const auto mark = step.rfind('#');
            const std::string label = mark == std::string::npos ? step : step.substr(0, mark);
            int skip = mark == std::string::npos ? 0 : std::stoi(step.substr(mark + 1));
            // Children are added when an item is first expanded, as a click on it does.
            if (item != Tree()->GetRootItem() && Tree()->ItemHasChildren(item))
                Tree()->Expand(item);
            wxTreeItemIdValue cookie;
            wxTreeItemId child = Tree()->GetFirstChild(item, cookie);
            for (; child.IsOk(); child = Tree()->GetNextChild(item, cookie))
                if (Tree()->GetItemText(child).utf8_string() == label && skip-- == 0)
                    break;
            EXPECT_TRUE(child.IsOk()) << "no item " << step;
            if (!child.IsOk())
                return child;
            item = child;
        }
        return item;
    }
    // Selects the item as a click does: the tree sends its selection events.
    void Select(const std::vector<std::string>& labels)
    {
        const wxTreeItemId item = Item(labels);
        ASSERT_TRUE(item.IsOk());
        Tree()->SelectItem(item);
        ASSERT_EQ(Tree()->GetSelection(), item);
    }
    // The value item under a member: the member's only child.
    wxString ValueLabel(const std::vector<std::string>& member) const
    {
        wxTreeItemIdValue cookie;
        return Tree()->GetItemText(Tree()->GetFirstChild(Item(member), cookie));
    }
    // Presses Enter in the value box the way the text control reports it.
    void PressEnter()
    {
        wxCommandEvent event(wxEVT_TEXT_ENTER, Box()->GetId());
        event.SetEventObject(Box());
        event.SetString(Box()->GetValue());
        Box()->ProcessWindowEvent(event);
    }
    void TypeAndEnter(const wxString& text)
    {
        Box()->ChangeValue(text);
        PressEnter();
    }
    long FilterStyle() const
    {
        auto* validator = dynamic_cast<wxTextValidator*>(Box()->GetValidator());
        return validator ? validator->GetStyle() : -1;
    }
};

const json kParameters = {{"characterKind", 2},
                          {"count", 5},
                          {"scale", 0.1},
                          {"tiny", 1e-20},
                          {"flag", true},
                          {"name", "old name"},
                          {"colour", std::uint64_t{4294967295u}},
                          {"deep", {{"inner", {{"level", 3}}}}}};

// The expanded items of the tree as label paths, without expanding any.
std::vector<std::string> ExpandedLabels(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::string& above = "")
{
    std::vector<std::string> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        if (!tree->IsExpanded(child))
            continue;
        const std::string path = above + "/" + tree->GetItemText(child).utf8_string();
        labels.push_back(path);
        for (const std::string& below : ExpandedLabels(tree, child, path))
            labels.push_back(below);
    }
    return labels;
}

TEST_F(EditValueTest, UndoAndRedoReopenTheTreeAndSelectTheValue)
{
    Start({{"slot", CostumeRecord(kParameters)}, {"other", CostumeRecord({{"characterKind", 1}})}});
    Show("slot");
    Select({"deep", "inner", "level", "3"});
    TypeAndEnter("4");
    // The user looks elsewhere before taking the edit back.
    Select({"count", "5"});
    const std::vector<std::string> expanded = ExpandedLabels(Tree(), Tree()->GetRootItem());
    ASSERT_EQ(expanded, (std::vector<std::string>{"/count", "/deep", "/deep/inner", "/deep/inner/level"}));

    struct Step
    {
        int command;
        const char* slot; // shown before the command
        const char* value;
        const char* status;
    };
    for (const Step& step : {Step{ID_UNDO_STEP, "slot", "3", "Undone: Edit Value"},
                             Step{ID_REDO_STEP, "slot", "4", "Redone: Edit Value"},
                             Step{ID_UNDO_STEP, "other", "3", "Undone: Edit Value"}}) {
        SCOPED_TRACE(step.status);
        if (Access().ShownSlotKey() != step.slot)
            Show(step.slot);
        Access().Command(step.command);
        EXPECT_EQ(Access().ShownSlotKey(), "slot");
        const wxTreeItemId selected = Tree()->GetSelection();
        ASSERT_TRUE(selected.IsOk());
        EXPECT_EQ(Tree()->GetItemText(selected), step.value);
        EXPECT_EQ(Tree()->GetItemText(Tree()->GetItemParent(selected)), "level");
        EXPECT_EQ(Box()->GetValue(), step.value);
        EXPECT_TRUE(Box()->IsEnabled());
        EXPECT_EQ(Access().Status(), step.status);
        // The branches open before stay open when the same slot is shown again.
        if (std::string(step.slot) == "slot")
            EXPECT_EQ(ExpandedLabels(Tree(), Tree()->GetRootItem()), expanded);
    }
}

TEST_F(EditValueTest, EachKindShowsItsTextAndEnterWritesItsType)
{
    Start({{"slot", CostumeRecord(kParameters)}});
    Show("slot");
    EXPECT_FALSE(Box()->IsEnabled());

    struct Case
    {
        std::vector<std::string> member;
        const char* shown; // what selecting it shows; null: it stays selected from the case before
        ValueKind kind;
        long filter;
        const char* typed;
        json stored;      // the member's value after Enter
        const char* label; // the value item's label after Enter (unchanged when nothing was written)
    };
    const Case cases[] = {
        {{"count"}, "5", ValueKind::Integer, wxFILTER_DIGITS, "007", 7, "7"},
        {{"count"}, nullptr, ValueKind::Integer, wxFILTER_DIGITS, "7x", 7, "7"},
        {{"count"}, nullptr, ValueKind::Integer, wxFILTER_DIGITS, "2147483648", 7, "7"},
        {{"scale"}, "0.1", ValueKind::Real, wxFILTER_NUMERIC, "2.50", 2.5, "2.5"},
        {{"scale"}, nullptr, ValueKind::Real, wxFILTER_NUMERIC, "1,5", 2.5, "2.5"},
        {{"tiny"}, "0.0", ValueKind::Real, wxFILTER_NUMERIC, "0.0", 1e-20, "1e-20"},
        {{"flag"}, "1", ValueKind::Boolean, wxFILTER_DIGITS, "2", true, "1"},
        {{"flag"}, nullptr, ValueKind::Boolean, wxFILTER_DIGITS, "0", false, "0"},
        {{"flag"}, nullptr, ValueKind::Boolean, wxFILTER_DIGITS, "-3", false, "0"},
        {{"flag"}, nullptr, ValueKind::Boolean, wxFILTER_DIGITS, "1", true, "1"},
        {{"name"}, "old name", ValueKind::String, wxFILTER_EMPTY, "Caf\u00e9 \u65e5\u672c \"q\"",
         "Caf\u00e9 \u65e5\u672c \"q\"", "Caf\u00e9 \u65e5\u672c \"q\""},
        {{"name"}, nullptr, ValueKind::String, wxFILTER_EMPTY, "", "", ""},
        {{"colour"}, "4294967295", ValueKind::Integer, wxFILTER_DIGITS, "4294967295",
         std::uint64_t{4294967295u}, "4294967295"},
        {{"colour"}, nullptr, ValueKind::Integer, wxFILTER_DIGITS, "4294967296",
         std::uint64_t{4294967296u}, "4294967296"},
        {{"deep", "inner", "level"}, "3", ValueKind::Integer, wxFILTER_DIGITS, "-4", -4, "-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.back() + " <- " + c.typed);
        std::vector<std::string> valuePath = c.member;
        valuePath.push_back(ValueLabel(c.member).utf8_string());
        if (c.shown) {
            Select(valuePath);
            EXPECT_EQ(Box()->GetValue().utf8_string(), c.shown);
        }
        EXPECT_EQ(Tree()->GetSelection(), Item(valuePath));
        EXPECT_TRUE(Box()->IsEnabled());
        EXPECT_EQ(Access().CurrentValueKind(), c.kind);
        EXPECT_EQ(FilterStyle(), c.filter);

        TypeAndEnter(wxString::FromUTF8(c.typed));
        const json* node = &Record("slot")["costumeParameter"];
        for (const std::string& key : c.member)
            node = &node->at(key);
        EXPECT_EQ(*node, c.stored);
        EXPECT_EQ(node->type(), c.stored.type());
        EXPECT_EQ(ValueLabel(c.member).utf8_string(), c.label);
        EXPECT_EQ(Box()->GetValue().utf8_string(), c.typed); // the box keeps the text as typed
        EXPECT_TRUE(Box()->IsEnabled());
    }
    // Nothing else in the record moved.
    json expected = kParameters;
    expected["count"] = 7;
    expected["scale"] = 2.5;
    expected["flag"] = true;
    expected["name"] = "";
    expected["colour"] = std::uint64_t{4294967296u};
    expected["deep"]["inner"]["level"] = -4;
    EXPECT_EQ(Record("slot")["costumeParameter"], expected);
}

TEST_F(EditValueTest, MemberWithChildrenClearsAndDisablesTheBox)
{
    Start({{"slot", CostumeRecord(kParameters)}});
    Show("slot");
    Select({"count", "5"});
    ASSERT_TRUE(Box()->IsEnabled());
    Select({"deep"});
    EXPECT_FALSE(Box()->IsEnabled());
    EXPECT_TRUE(Box()->GetValue().empty());
    EXPECT_TRUE(Access().ValueString().empty());
    Select({"deep", "inner"});
    EXPECT_FALSE(Box()->IsEnabled());
}

TEST_F(EditValueTest, ValueInsideAnArrayShowsTheLibraryErrorAndStaysShut)
{
    Start({{"slot", CostumeRecord({{"characterKind", 1}, {"list", {1, {{"x", "s"}}}}})}});
    Show("slot");
    const std::string before = Record("slot").dump();
    Select({"characterKind", "1"});
    ASSERT_TRUE(Box()->IsEnabled());

    wxTEST_DIALOG(Select({"list", "Array element#0", "1"}),
                  ExpectBox("Exception Caught", "[json.exception.type_error.304] cannot use at() with array"));
    EXPECT_FALSE(Box()->IsEnabled());
    EXPECT_TRUE(Box()->GetValue().empty());
    wxTEST_DIALOG(Select({"list", "Array element#1", "x", "\"s\""}), ExceptionBox("cannot use at() with array"));
    Box()->Enable(); // even an Enter that reaches the shut box writes nothing
    TypeAndEnter("9");
    EXPECT_EQ(Record("slot").dump(), before);
}

// With no value item selected, or a member whose value is an empty container
// or null, the box is shut; an Enter that arrives anyway writes nothing.
TEST_F(EditValueTest, EnterWithoutAnEditableValueNeverWrites)
{
    json parameters = kParameters;
    parameters["empty"] = json::object();
    parameters["none"] = json::array();
    parameters["nothing"] = nullptr;
    Start({{"first", CostumeRecord(parameters)}, {"second", CostumeRecord(parameters)}});
    Show("first");
    Select({"count", "5"});
    ASSERT_TRUE(Box()->IsEnabled());
    TypeAndEnter("6");
    ASSERT_EQ(Record("first")["costumeParameter"]["count"], 6);

    std::string first = Record("first").dump();
    std::string second = Record("second").dump();
    const auto forceEnter = [&](const char* text) {
        Box()->Enable();
        TypeAndEnter(text);
        EXPECT_EQ(Record("first").dump(), first) << text;
        EXPECT_EQ(Record("second").dump(), second) << text;
    };

    // Another slot shown: its tree has no selected row.
    Show("second");
    second = Record("second").dump(); // showing added its thumbnail member
    EXPECT_FALSE(Box()->IsEnabled());
    EXPECT_TRUE(Box()->GetValue().empty());
    forceEnter("1");

    Show("first");
    for (const char* member : {"empty", "none"}) {
        Select({member});
        EXPECT_FALSE(Box()->IsEnabled()) << member;
        EXPECT_TRUE(Box()->GetValue().empty()) << member;
        forceEnter("1");
    }
    Select({"nothing", "null"});
    EXPECT_FALSE(Box()->IsEnabled());
    EXPECT_TRUE(Box()->GetValue().empty());
    forceEnter("1");
    EXPECT_TRUE(Record("first")["costumeParameter"]["nothing"].is_null());
}

// A text entry holds at most 65535 characters and no NUL; a string it would
// change is not opened, or Enter would cut it short. A longer one is shown
// cut, with its size and why it stays shut.
TEST_F(EditValueTest, StringTheBoxCannotHoldStaysShut)
{
    const std::string longText = std::string(70000, 'a') + "end";
    const std::string withNul("x\0y", 3);
    Start({{"slot", CostumeRecord({{"characterKind", 1},
                                   {"fits", std::string(60000, 'f')},
                                   {"long", longText},
                                   {"nul", withNul}})}});
    Show("slot");
    const std::string before = Record("slot").dump();
    {
        // Long value labels are cut for display; the value item is the member's only child.
        wxTreeItemIdValue cookie;
        Tree()->SelectItem(Tree()->GetFirstChild(Item({"fits"}), cookie));
    }
    EXPECT_TRUE(Box()->IsEnabled());
    EXPECT_EQ(Box()->GetValue().length(), 60000u);
    for (const char* member : {"long", "nul"}) {
        wxTreeItemIdValue cookie;
        Tree()->SelectItem(Tree()->GetFirstChild(Item({member}), cookie));
        EXPECT_FALSE(Box()->IsEnabled()) << member;
        if (member == std::string("long")) {
            EXPECT_EQ(Box()->GetValue(), wxString(std::string(kCutValueBytes, 'a')) +
                                             wxString::FromUTF8("\xE2\x80\xA6 (70,003 bytes: too long to edit in this box)"));
            EXPECT_EQ(Box()->GetInsertionPoint(), Box()->GetLastPosition()) << "the end, which says why, in view";
        } else
            EXPECT_TRUE(Box()->GetValue().empty()) << member;
        Box()->Enable();
        TypeAndEnter("short");
        EXPECT_TRUE(Record("slot").dump() == before) << member; // too long to print
    }
}

TEST_F(EditValueTest, FailedShowShutsTheEditorOverTheOldTree)
{
    const json noFlag = {{"costumeParameter", {{"characterKind", nullptr}, {"count", 5}}}};
    Start({{"good", CostumeRecord(kParameters)}, {"noflag", noFlag}, {"text", "not a record"}});
    Show("good");
    Select({"count", "5"});
    ASSERT_TRUE(Box()->IsEnabled());
    const std::string good = Record("good").dump();

    for (const char* failing : {"noflag", "text"}) {
        SCOPED_TRACE(failing);
        const std::string failingBefore = Record(failing).dump();
        wxTEST_DIALOG(Show(failing), ExceptionBox());
        EXPECT_EQ(Access().ShownSlot(), failing);
        EXPECT_FALSE(Box()->IsEnabled());
        EXPECT_TRUE(Box()->GetValue().empty());

        // The old tree is still on screen; its rows put nothing into the box.
        Select({"flag", "true"});
        EXPECT_FALSE(Box()->IsEnabled());
        EXPECT_TRUE(Box()->GetValue().empty());
        Select({"count", "5"});
        EXPECT_FALSE(Box()->IsEnabled());
        Box()->Enable();
        TypeAndEnter("9");
        EXPECT_EQ(Record("good").dump(), good);
        EXPECT_EQ(Record(failing).dump(), failingBefore);
    }

    // A show that succeeds opens the editor again.
    Show("good");
    Select({"count", "5"});
    EXPECT_TRUE(Box()->IsEnabled());
    EXPECT_EQ(Box()->GetValue(), "5");
}

TEST_F(EditValueTest, EditedValuesComeBackAfterSavingAndOpening)
{
    Start({{"slot", CostumeRecord(kParameters)}});
    Show("slot");
    const std::pair<std::vector<std::string>, const char*> edits[] = {
        {{"count", "5"}, "12"},
        {{"scale", "0.1"}, "2.50"},
        {{"flag", "true"}, "0"},
        {{"name", "\"old name\""}, "new \u00e9"},
        {{"colour", "4294967295"}, "4294967294"},
    };
    for (const auto& [path, text] : edits) {
        Select(path);
        TypeAndEnter(wxString::FromUTF8(text));
    }

    const std::filesystem::path file = m_dir.Write("edited.sav", SerialiseSaveFile(Access().Document()));
    const wxString path = wxString::FromUTF8(file.u8string());
    FileDialogAnswers answers({path});
    // The edits are unsaved in the editor: opening asks first.
    wxTEST_DIALOG(Access().Command(wxID_OPEN),
                  ExpectBox("Unsaved Changes", "Save changes to costume.sav before closing?", wxID_NO));
    ASSERT_EQ(Access().FilePath(), path);
    Show("slot");
    const std::vector<std::string> expected = {
        "characterKind", "  2", "colour", "  4294967294", "count", "  12", "deep", "  inner", "    level",
        "      3", "flag", "  false", "name", "  \"new \u00e9\"", "scale", "  2.5", "tiny", "  1e-20"};
    EXPECT_EQ(TreeLines(Tree()), expected);
    EXPECT_TRUE(Record("slot")["costumeParameter"]["colour"].is_number_unsigned());
}

// Real keys through the window system: the digit filter drops what it must,
// and Enter from the keyboard writes the value.
TEST_F(EditValueTest, TypingWithTheKeyboard)
{
    Start({{"slot", CostumeRecord(kParameters)}});
    m_frame->Show();
    m_frame->Raise();
    PumpEvents(200);
    Show("slot");
    Select({"count", "5"});
    ASSERT_TRUE(Box()->IsEnabled());
    Box()->SetFocus();
    Box()->SelectAll();
    PumpEvents(100);

    wxUIActionSimulator keys;
    keys.Text("-4a2");
    keys.Char(WXK_RETURN);
    PumpEvents(200);
    EXPECT_EQ(Box()->GetValue(), "42");
    EXPECT_EQ(Record("slot")["costumeParameter"]["count"], 42);
    EXPECT_EQ(ValueLabel({"count"}), "42");
}

} // namespace
