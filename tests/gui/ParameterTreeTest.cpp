// The parameter tree on large and awkward records: children added on
// expanding, a bounded number per item, labels on one line.

#include "gui/GuiTestSupport.h"

#include <wx/treectrl.h>

#include "core/savefile/SaveFile.h"
#include "gui/ParameterTree.h"

using nlohmann::json;

namespace {

class ParameterTreeTest : public FrameTest
{
protected:
    void Start(const json& parameters)
    {
        WriteDefaultSave(SaveFileText(InnerDocument({{"slot", CostumeRecord(parameters)}})));
        MakeFrame();
        Access().SelectSlot(0);
        ASSERT_EQ(Access().ShownSlotKey(), "slot");
    }
    wxTreeCtrl* Tree() const { return Access().Tree(); }
    const json& Parameters() const { return Access().Document().dictionary.at("slot").at("costumeParameter"); }
    std::vector<wxTreeItemId> Children(const wxTreeItemId& item) const
    {
        std::vector<wxTreeItemId> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = Tree()->GetFirstChild(item, cookie); child.IsOk();
             child = Tree()->GetNextChild(item, cookie))
            children.push_back(child);
        return children;
    }
    wxTreeItemId TopRow(const wxString& label) const
    {
        for (const wxTreeItemId& item : Children(Tree()->GetRootItem()))
            if (Tree()->GetItemText(item) == label)
                return item;
        ADD_FAILURE() << "no row " << label;
        return wxTreeItemId();
    }
    wxString Label(const wxTreeItemId& item) const { return Tree()->GetItemText(item); }
    void TypeAndEnter(const wxString& text)
    {
        Access().ValueText()->ChangeValue(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, Access().ValueText()->GetId());
        event.SetEventObject(Access().ValueText());
        event.SetString(text);
        Access().ValueText()->ProcessWindowEvent(event);
    }
};

TEST_F(ParameterTreeTest, ChildrenAreAddedOnExpandingAndBoundedPerItem)
{
    json wide = json::object();
    char key[16];
    for (int i = 0; i < 2500; ++i) {
        std::snprintf(key, sizeof key, "m%04d", i);
        wide[key] = i;
    }
    const std::size_t limit = kMaxShownChildren;
    Start({{"characterKind", 1}, {"big", json(std::vector<int>(5000, 0))}, {"small", {{"x", 1}}}, {"wide", wide},
           {"edge", json(std::vector<int>(limit, 7))}});
    const json before = Parameters();

    // Nothing below a container until it is expanded, but it shows it has children.
    const wxTreeItemId big = TopRow("big");
    ASSERT_TRUE(big.IsOk());
    EXPECT_TRUE(Tree()->ItemHasChildren(big));
    EXPECT_EQ(Tree()->GetChildrenCount(big, false), 0u);
    EXPECT_EQ(Tree()->GetCount(), 5u + 1u); // the five rows and the value item of characterKind

    Tree()->Expand(big);
    std::vector<wxTreeItemId> elements = Children(big);
    ASSERT_EQ(elements.size(), limit + 1);
    EXPECT_EQ(Label(elements[0]), "Array element");
    EXPECT_EQ(Label(Children(elements[0]).at(0)), "0");
    EXPECT_EQ(Label(elements[limit - 1]), "Array element");
    EXPECT_EQ(Label(elements[limit]), "(3000 more entries are not shown)");
    EXPECT_FALSE(Tree()->ItemHasChildren(elements[limit]));
    // Expanding again adds nothing.
    Tree()->Collapse(big);
    Tree()->Expand(big);
    EXPECT_EQ(Children(big).size(), limit + 1);

    // Exactly the limit: no counting item.
    const wxTreeItemId edge = TopRow("edge");
    Tree()->Expand(edge);
    EXPECT_EQ(Children(edge).size(), limit);
    EXPECT_EQ(Label(Children(edge).back()), "Array element");

    // The counting item is no value: selecting it opens nothing, shows nothing.
    Tree()->SelectItem(elements[limit]);
    EXPECT_FALSE(Access().ValueText()->IsEnabled());

    // The members of a wide object: the first ones, in key order, editable.
    const wxTreeItemId wideRow = TopRow("wide");
    Tree()->Expand(wideRow);
    const std::vector<wxTreeItemId> members = Children(wideRow);
    ASSERT_EQ(members.size(), limit + 1);
    EXPECT_EQ(Label(members[0]), "m0000");
    EXPECT_EQ(Label(members[limit - 1]), "m1999");
    EXPECT_EQ(Label(members[limit]), "(500 more entries are not shown)");
    EXPECT_EQ(Parameters(), before); // looking changes nothing

    Tree()->SelectItem(Children(members[limit - 1]).at(0));
    ASSERT_TRUE(Access().ValueText()->IsEnabled());
    EXPECT_EQ(Access().ValueText()->GetValue(), "1999");
    TypeAndEnter("7");
    EXPECT_EQ(Parameters()["wide"]["m1999"], 7);
    EXPECT_EQ(Label(Children(members[limit - 1]).at(0)), "7");

    // A nested object below an element of a small array reads its children too.
    const wxTreeItemId small = TopRow("small");
    Tree()->Expand(small);
    ASSERT_EQ(Children(small).size(), 1u);
    EXPECT_EQ(Label(Children(small)[0]), "x");
}

TEST_F(ParameterTreeTest, LabelsShowControlCharactersAndValuesKeepThem)
{
    Start({{"characterKind", 1}, {"text", "plain"}, {"bell", "a\x7F" "b"}, {"tab", "t\tu"}});
    // The library's JSON text escapes most control characters already; DEL it keeps.
    EXPECT_EQ(Label(Children(TopRow("bell")).at(0)), "\"a\\x7Fb\"");
    EXPECT_EQ(Label(Children(TopRow("tab")).at(0)), "\"t\\tu\"");

    const struct
    {
        const char* typed;
        const char* label;
    } cases[] = {
        {"two\nlines", "two\\nlines"},
        {"tab\there", "tab\\x09here"},
        {"bell\x07", "bell\\x07"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    const wxTreeItemId value = Children(TopRow("text")).at(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Tree()->SelectItem(TopRow("characterKind"));
        Tree()->SelectItem(value);
        ASSERT_TRUE(Access().ValueText()->IsEnabled());
        TypeAndEnter(wxString::FromUTF8(c.typed));
        EXPECT_EQ(Parameters()["text"], c.typed);
        EXPECT_EQ(Label(value).utf8_string(), c.label);
    }
}

} // namespace
