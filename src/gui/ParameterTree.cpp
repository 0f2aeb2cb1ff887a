/*
 * Shows a JSON parameter value in a wxTreeCtrl, filling it lazily, and finds its items again
 * later. Each member or element item carries a ParameterItemData with its key or index, and
 * ValueOf rebuilds an item's value by walking those steps down from the parameters instead of
 * keeping pointers into the JSON. ShowParameterTree fills only the top level, and
 * AddParameterChildren fills a node on its first expansion. ExpandedItems and ExpandItems save and
 * restore the open items as sibling positions, and FindValueItem opens the path to a member by its
 * keys.
 */
#include "gui/ParameterTree.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "core/editing/ValueEditing.h"
#include "gui/TextConversion.h"

namespace {

// Where an item's value sits in its parent's value. Value items carry none.
class ParameterItemData : public wxTreeItemData
{
public:
    // Member items are found again by key and Element items by index; MoreChildren is the counting
    // item and maps to no value.
    enum class Kind { Member, Element, MoreChildren };

    static ParameterItemData* Member(const std::string& key) { return new ParameterItemData(Kind::Member, key, 0); }
    static ParameterItemData* Element(std::size_t index) { return new ParameterItemData(Kind::Element, {}, index); }
    static ParameterItemData* More() { return new ParameterItemData(Kind::MoreChildren, {}, 0); }

    Kind kind;
    std::string key;
    std::size_t index;
    bool filled = false; // its children have been added

private:
    ParameterItemData(Kind k, const std::string& name, std::size_t position) : kind(k), key(name), index(position) {}
};

ParameterItemData* DataOf(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    return static_cast<ParameterItemData*>(tree->GetItemData(item));
}

void AppendChildValue(wxTreeCtrl* tree, const wxTreeItemId& item, const nlohmann::json& value)
{
    // An object or array gets no children now, only the expand button when it is non-empty, which
    // lets the first expansion fill it later.
    if (value.is_structured())
        tree->SetItemHasChildren(item, !value.empty());
    else
        // A value's label is only shown, never walked: cut, on one line.
        tree->AppendItem(item, FromUtf8(ValueItemLabel(value)));
}

void AppendMoreItem(wxTreeCtrl* tree, const wxTreeItemId& parent, std::size_t total)
{
    // Called only when total exceeds kMaxShownChildren, so the subtraction cannot wrap; 2003
    // members give "(3 more entries are not shown)".
    const std::size_t more = total - kMaxShownChildren;
    tree->AppendItem(parent,
                     wxString::Format("(%zu more %s not shown)", more,
                                      more == 1 ? "entry is" : "entries are"),
                     -1, -1, ParameterItemData::More());
}

// The value an item stands for, found by the keys and indexes of the item and
// its ancestors.
const nlohmann::json& ValueOf(wxTreeCtrl* tree, const wxTreeItemId& item, const nlohmann::json& parameters)
{
    std::vector<const ParameterItemData*> steps;
    const wxTreeItemId root = tree->GetRootItem();
    // Gathers the steps from the item up to the root, so they are walked in reverse below; an item
    // without data, or the counting item, has no value.
    for (wxTreeItemId at = item; at.IsOk() && at != root; at = tree->GetItemParent(at)) {
        const ParameterItemData* data = DataOf(tree, at);
        if (!data || data->kind == ParameterItemData::Kind::MoreChildren)
            throw std::logic_error("the item stands for no value");
        steps.push_back(data);
    }
    const nlohmann::json* value = &parameters;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if ((*step)->kind == ParameterItemData::Kind::Member) {
            // A kind mismatch means the JSON no longer has the shape the tree was built from; at()
            // throws the library's out_of_range error for a missing key or index.
            if (!value->is_object())
                throw std::out_of_range("the parameters changed since they were shown");
            value = &value->at((*step)->key);
        } else {
            if (!value->is_array())
                throw std::out_of_range("the parameters changed since they were shown");
            value = &value->at((*step)->index);
        }
    }
    return *value;
}

} // namespace

void FillParameterTree(wxTreeCtrl* tree, const wxTreeItemId& parent, const nlohmann::json& value)
{
    std::size_t shown = 0;
    if (value.is_object()) {
        for (const auto& member : value.items()) {
            if (shown++ == kMaxShownChildren)
                break;
            AppendChildValue(tree,
                             tree->AppendItem(parent, FromUtf8(member.key()), -1, -1,
                                              ParameterItemData::Member(member.key())),
                             member.value());
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            if (shown == kMaxShownChildren)
                break;
            AppendChildValue(tree, tree->AppendItem(parent, "Array element", -1, -1, ParameterItemData::Element(shown)),
                             element);
            ++shown;
        }
    }
    // Example: an array of 2500 elements shows elements 0 to 1999, then the counting item for 500.
    if (value.is_structured() && value.size() > kMaxShownChildren)
        AppendMoreItem(tree, parent, value.size());
}

void ShowParameterTree(wxTreeCtrl* tree, const nlohmann::json& parameters)
{
    tree->DeleteAllItems();
    const wxTreeItemId root = tree->AddRoot("Root");
    FillParameterTree(tree, root, parameters);
}

void AddParameterChildren(wxTreeCtrl* tree, const wxTreeItemId& item, const nlohmann::json& parameters)
{
    ParameterItemData* data = DataOf(tree, item);
    if (!data || data->filled || data->kind == ParameterItemData::Kind::MoreChildren)
        return;
    // filled is set only after the lookup, so a lookup that throws leaves the item to be tried
    // again on its next expansion.
    const nlohmann::json& value = ValueOf(tree, item, parameters);
    data->filled = true;
    // A scalar member already got its value item from AppendChildValue, so it has a child here and
    // nothing is appended twice.
    if (value.is_structured() && tree->GetChildrenCount(item, false) == 0)
        FillParameterTree(tree, item, value);
}

bool IsMoreChildrenItem(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    const ParameterItemData* data = item.IsOk() ? DataOf(tree, item) : nullptr;
    return data && data->kind == ParameterItemData::Kind::MoreChildren;
}

namespace {

wxTreeItemId ChildAt(wxTreeCtrl* tree, const wxTreeItemId& parent, std::size_t position)
{
    wxTreeItemIdValue cookie;
    wxTreeItemId child = tree->GetFirstChild(parent, cookie);
    for (std::size_t at = 0; child.IsOk() && at < position; ++at)
        child = tree->GetNextChild(parent, cookie);
    return child;
}

void CollectExpanded(wxTreeCtrl* tree, const wxTreeItemId& parent, std::vector<std::size_t>& path,
                     std::vector<std::vector<std::size_t>>& items)
{
    wxTreeItemIdValue cookie;
    std::size_t position = 0;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie), ++position) {
        // A collapsed item is skipped along with its whole subtree, so only items whose ancestors
        // are all expanded are recorded.
        if (!tree->IsExpanded(child))
            continue;
        path.push_back(position);
        // path is shared across the recursion, pushed before descending and popped after, and each
        // stored entry is a full copy. Example: root child 2 open, with its child 0 open, gives
        // {2} then {2,0}.
        items.push_back(path);
        CollectExpanded(tree, child, path, items);
        path.pop_back();
    }
}

} // namespace

std::vector<std::vector<std::size_t>> ExpandedItems(wxTreeCtrl* tree)
{
    std::vector<std::vector<std::size_t>> items;
    std::vector<std::size_t> path;
    if (tree->GetRootItem().IsOk())
        CollectExpanded(tree, tree->GetRootItem(), path, items);
    return items;
}

void ExpandItems(wxTreeCtrl* tree, const std::vector<std::vector<std::size_t>>& items)
{
    for (const std::vector<std::size_t>& path : items) {
        wxTreeItemId item = tree->GetRootItem();
        for (std::size_t position : path) {
            // A position that no longer exists in the new tree gives an invalid id, and the expand
            // below is then skipped.
            if (!item.IsOk())
                break;
            item = ChildAt(tree, item, position);
        }
        // Expanding adds the children first, through the tree's expanding event.
        if (item.IsOk() && tree->ItemHasChildren(item))
            tree->Expand(item);
    }
}

wxTreeItemId FindValueItem(wxTreeCtrl* tree, const std::vector<std::string>& keys)
{
    wxTreeItemId item = tree->GetRootItem();
    for (const std::string& key : keys) {
        if (!item.IsOk())
            return wxTreeItemId();
        // Expanding makes lazily added children exist before they are searched; the root's
        // children were added by ShowParameterTree.
        if (item != tree->GetRootItem() && !tree->IsExpanded(item))
            tree->Expand(item);
        wxTreeItemIdValue cookie;
        wxTreeItemId child = tree->GetFirstChild(item, cookie);
        for (; child.IsOk(); child = tree->GetNextChild(item, cookie)) {
            const ParameterItemData* data = DataOf(tree, child);
            // Matching uses the stored key, not the label, and accepts only Member items, so a
            // path cannot pass through array elements.
            if (data && data->kind == ParameterItemData::Kind::Member && data->key == key)
                break;
        }
        item = child;
    }
    if (!item.IsOk() || keys.empty())
        return wxTreeItemId();
    // A scalar member's one child is its value item.
    tree->Expand(item);
    wxTreeItemIdValue cookie;
    const wxTreeItemId value = tree->GetFirstChild(item, cookie);
    // The first child counts only when it carries no data, that is, when it is a scalar's value
    // item rather than a member or element.
    return value.IsOk() && !DataOf(tree, value) ? value : wxTreeItemId();
}
