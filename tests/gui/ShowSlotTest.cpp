/*
 * Checks what selecting a slot does to the window and to the record. Selecting fills defaults into
 * the record, draws its costumeParameter as a tree, updates the thumbnail and check box, logs
 * status messages in order and sets whether Export and Overwrite are enabled. Start writes a
 * default save and builds the frame. Select goes through the list as a click does, and Record
 * reads the live document, so tests see what showing changed. The failure cases check that a
 * record that cannot be shown leaves the previous slot's view on screen and the record itself
 * unchanged.
 */
#include "gui/GuiTestSupport.h"

#include <wx/treectrl.h>

using nlohmann::json;

namespace {

// Colours for the four quadrants of the generated PNG thumbnails.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

class ShowSlotTest : public FrameTest
{
protected:
    // Loads a default save with these slots and builds the window.
    void Start(const json& dictionary)
    {
        WriteDefaultSave(SaveFileText(InnerDocument(dictionary)));
        MakeFrame();
    }
    // Selects the named slot through the list, as a click does.
    void Select(const wxString& name) { Access().SelectSlot(Access().SlotList()->FindString(name, true)); }
    // A reference into the live document, valid only until the document changes.
    const json& Record(const std::string& name) const { return Access().Document().dictionary.at(name); }
};

TEST_F(ShowSlotTest, RecordWithoutThumbnailGetsDefaultsAndShows)
{
    // A record with no thumbnail and an empty costumeParameter: showing it adds
    // base64ThumbnailImage as null and characterKind as the integer 0, and ticks the check box
    // without enabling it.
    Start({{"plain", {{"allowR15Mode", true}, {"costumeParameter", json::object()}}}});
    StatusRecorder status;
    Select("plain");
    const auto ui = Access();

    EXPECT_TRUE(ui.AllowR15Mode()->GetValue());
    EXPECT_FALSE(ui.AllowR15Mode()->IsEnabled());
    EXPECT_EQ(TreeLines(ui.Tree()), (std::vector<std::string>{"characterKind", "  0"}));
    EXPECT_EQ(status.Messages(),
              (std::vector<wxString>{"Loading Costume Slot: plain", "No Thumbnail Image Found For Costume Slot: plain",
                                     "Costume Slot Loaded: plain"}));
    EXPECT_EQ(Record("plain"), json({{"allowR15Mode", true},
                                     {"base64ThumbnailImage", nullptr},
                                     {"costumeParameter", {{"characterKind", 0}}}}));
    EXPECT_TRUE(Record("plain")["costumeParameter"]["characterKind"].is_number_integer());
    EXPECT_EQ(ui.ShownSlot(), "plain");
    EXPECT_FALSE(ui.ThumbnailBitmap().IsOk());
    EXPECT_FALSE(ui.Export()->IsEnabled());
    EXPECT_TRUE(ui.Overwrite()->IsEnabled());
    EXPECT_TRUE(ui.SlotCommandsAre(true));
}

TEST_F(ShowSlotTest, TreeShowsMembersInKeyOrderAndElementsInArrayOrder)
{
    // The tree follows the document's key order, so a, b and characterKind come out sorted. Each
    // array element gets an "Array element" row, and every level indents its children by two more
    // spaces.
    const json parameters = {{"characterKind", 2}, {"b", {1, {{"x", "s"}}}}, {"a", 0.5}};
    Start({{"slot", CostumeRecord(parameters, false)}});
    Select("slot");
    const std::vector<std::string> expected = {
        "a", "  0.5", "b", "  Array element", "    1", "  Array element", "    x", "      \"s\"",
        "characterKind", "  2"};
    EXPECT_EQ(TreeLines(Access().Tree()), expected);
    // CostumeRecord with false gives a record whose flag shows as an unticked box.
    EXPECT_FALSE(Access().AllowR15Mode()->GetValue());

    // Nothing is expanded or selected, and showing again changes nothing.
    wxTreeCtrl* tree = Access().Tree();
    wxTreeItemIdValue cookie;
    // Only the top-level rows are checked for expansion.
    for (auto item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
        EXPECT_FALSE(tree->IsExpanded(item));
    // The hidden root counts as the tree's current item; no row is selected.
    const wxTreeItemId selected = tree->GetSelection();
    EXPECT_TRUE(!selected.IsOk() || selected == tree->GetRootItem());
    // Showing the same slot again rebuilds the same tree and does not touch the record: showing is
    // repeatable.
    const json before = Record("slot");
    Select("slot");
    EXPECT_EQ(TreeLines(tree), expected);
    EXPECT_EQ(Record("slot"), before);
}

TEST_F(ShowSlotTest, ScalarsReadAsTheirJsonTextAndEmptyContainersHaveNoChildren)
{
    // Each scalar's label is its JSON text: 1.0 stays "1.0", the string is quoted with its quotes
    // escaped, and an integer wider than 32 bits stays whole. The empty list and the empty object
    // appear as member rows with no child row.
    const json parameters = {{"characterKind", 1},     {"real", 1.0},        {"text", "Caf\u00e9 \"x\""},
                             {"flag", false},          {"none", nullptr},    {"list", json::array()},
                             {"object", json::object()}, {"big", -12345678901}};
    Start({{"slot", CostumeRecord(parameters)}});
    Select("slot");
    const std::vector<std::string> expected = {
        "big", "  -12345678901", "characterKind", "  1", "flag", "  false", "list", "none", "  null",
        "object", "real", "  1.0", "text", "  \"Caf\u00e9 \\\"x\\\"\""};
    EXPECT_EQ(TreeLines(Access().Tree()), expected);
}

TEST_F(ShowSlotTest, CharacterKindEmptyBecomesZeroOtherwiseStays)
{
    // Pairs of stored value and value after showing: null, {} and [] become 0, while 5, "" and
    // false are kept.
    const std::pair<json, json> cases[] = {{nullptr, 0}, {json::object(), 0}, {json::array(), 0},
                                           {5, 5},       {"", ""},           {false, false}};
    json dictionary = json::object();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        dictionary["slot" + std::to_string(i)] = CostumeRecord({{"characterKind", cases[i].first}});
    Start(dictionary);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "slot" + std::to_string(i);
        Select(name);
        const json& kind = Record(name)["costumeParameter"]["characterKind"];
        EXPECT_EQ(kind, cases[i].second) << cases[i].first.dump();
        if (cases[i].second.is_number()) // never a real: the game reads an integer code
            EXPECT_TRUE(kind.is_number_integer()) << cases[i].first.dump();
        // Index 1 is the value row under characterKind, the record's only member.
        EXPECT_EQ(TreeLines(Access().Tree())[1], "  " + cases[i].second.dump());
    }
}

TEST_F(ShowSlotTest, FailedShowKeepsThePreviousSlotOnScreen)
{
    const std::string thumbnail = QuadrantPngBase64(20, 32, kRed, kGreen, kBlue, kWhite);
    // Three records that cannot be shown: noflag lacks allowR15Mode, text is not an object, and
    // listparams has an array for costumeParameter. Each error names the JSON type it met:
    // "boolean", "string" or "array".
    Start({{"good", CostumeRecord({{"characterKind", 3}}, true, thumbnail)},
           {"noflag", {{"costumeParameter", {{"characterKind", nullptr}}}}},
           {"text", "not a record"},
           {"listparams", {{"allowR15Mode", true}, {"costumeParameter", json::array({1})}}}});
    Select("good");
    ASSERT_TRUE(Access().Export()->IsEnabled());
    const auto goodTree = TreeLines(Access().Tree());

    struct Case
    {
        const char* name;
        const char* error;
    };
    for (const Case& c : {Case{"noflag", "boolean"}, Case{"text", "string"}, Case{"listparams", "array"}}) {
        StatusRecorder status;
        wxTEST_DIALOG(Select(c.name), ExceptionBox(c.error));
        const auto ui = Access();
        // The failed slot becomes the shown slot, while tree, thumbnail and check box still hold
        // "good" and Export is turned off.
        EXPECT_EQ(ui.ShownSlot(), c.name);
        EXPECT_EQ(status.Messages().back(), wxString("Error Loading Costume Slot: ") + c.name);
        EXPECT_EQ(TreeLines(ui.Tree()), goodTree) << c.name;
        EXPECT_TRUE(ui.ThumbnailBitmap().IsOk()) << c.name;
        EXPECT_TRUE(ui.AllowR15Mode()->GetValue()) << c.name;
        EXPECT_FALSE(ui.Export()->IsEnabled()) << c.name;
    }
    // A record that cannot be shown is left exactly as it was: no
    // allowR15Mode null for the next save to write, characterKind untouched.
    EXPECT_EQ(Record("noflag").dump(), R"({"costumeParameter":{"characterKind":null}})");
    EXPECT_EQ(Record("text").dump(), R"("not a record")");
    EXPECT_EQ(Record("listparams").dump(), R"({"allowR15Mode":true,"costumeParameter":[1]})");
}

TEST_F(ShowSlotTest, ThumbnailThatDoesNotDecodeStillEnablesExport)
{
    // "not base64!" fails to decode and shows an error box, yet the slot still counts as loaded
    // and Export stays enabled.
    Start({{"bad", CostumeRecord({{"characterKind", 1}}, true, "not base64!")},
           {"good", CostumeRecord({{"characterKind", 1}}, true, QuadrantPngBase64(200, 320, kRed, kGreen, kBlue, kWhite))}});
    Select("good");
    ASSERT_TRUE(Access().ThumbnailBitmap().IsOk());
    // A 200 by 320 picture keeps its size, so the bitmap is not scaled.
    EXPECT_EQ(Access().ThumbnailBitmap().GetSize(), wxSize(200, 320));

    StatusRecorder status;
    wxTEST_DIALOG(Select("bad"), ExpectBox("Error", "Failed to load image."));
    EXPECT_FALSE(Access().ThumbnailBitmap().IsOk());
    EXPECT_TRUE(Access().Export()->IsEnabled());
    EXPECT_EQ(status.Messages().back(), "Costume Slot Loaded: bad");
}

TEST_F(ShowSlotTest, NothingSelectedShowsNothingAndAddsNothing)
{
    Start({{"only", CostumeRecord({{"characterKind", 1}})}});
    const json before = Access().Document().dictionary;
    // Called directly with nothing selected: no record is added, nothing is shown and the slot
    // commands stay off.
    m_frame->LoadMainCostume();
    EXPECT_EQ(Access().Document().dictionary, before);
    EXPECT_TRUE(Access().ShownSlot().empty());
    EXPECT_TRUE(Access().SlotCommandsAre(false));
}

} // namespace

namespace {
// A parameter string of a megabyte from a stranger's file: its label is cut
// (GTK lays out every character), while the value itself stays whole.
TEST_F(ShowSlotTest, LongValueIsShownCutAndKeptWhole)
{
    // 1 << 20 is 1048576 characters; the row label stays under 1100 characters while the stored
    // string keeps all of them.
    const std::string longText(1 << 20, 'x');
    Start({{"slot", CostumeRecord({{"characterKind", 1}, {"note", longText}})}});
    Select("slot");
    const std::vector<std::string> lines = TreeLines(Access().Tree());
    // Four rows: characterKind with its value, then note with its value.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "note");
    EXPECT_LT(lines[3].size(), 1100u);
    EXPECT_EQ(lines[3].substr(0, 4), "  \"x");
    EXPECT_EQ(Record("slot")["costumeParameter"]["note"], longText);
}
} // namespace
