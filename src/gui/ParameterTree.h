#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <wx/treebase.h>

class wxTreeCtrl;

// One item shows at most this many children, then one item saying how many
// more there are: GTK's tree takes seconds and gigabytes for millions of rows.
inline constexpr std::size_t kMaxShownChildren = 2000;

// Rebuilds the tree for a record's parameters: the hidden root "Root" and the
// rows of its members. Children of a member or an element are added only when
// it is first expanded (AddParameterChildren); until then it shows that it
// has some.
void ShowParameterTree(wxTreeCtrl* tree, const nlohmann::json& parameters);

// Appends under `parent` one item per member or element of `value` (at most
// kMaxShownChildren): members by their key, elements as "Array element". A
// scalar gets its one value item at once, the JSON text with control
// characters made visible; an object or array gets its children later.
void FillParameterTree(wxTreeCtrl* tree, const wxTreeItemId& parent, const nlohmann::json& value);

// Adds the children of `item` if it has not been expanded before. The item's
// value is found from `parameters` (the value the tree was shown for) by each
// item's own key or index, never by its label; throws the JSON library's error
// when the value is no longer there.
void AddParameterChildren(wxTreeCtrl* tree, const wxTreeItemId& item, const nlohmann::json& parameters);

// True for the item that counts the children not shown; it stands for no value.
bool IsMoreChildrenItem(wxTreeCtrl* tree, const wxTreeItemId& item);

// The expanded items, each as the positions of it and its ancestors among
// their siblings, parents before children. A tree shown again for a record of
// the same shape opens the same way with ExpandItems.
std::vector<std::vector<std::size_t>> ExpandedItems(wxTreeCtrl* tree);
void ExpandItems(wxTreeCtrl* tree, const std::vector<std::vector<std::size_t>>& items);

// The value item of the member at `keys` (member keys below the parameters),
// expanding its ancestors on the way; an invalid id when the tree has none.
wxTreeItemId FindValueItem(wxTreeCtrl* tree, const std::vector<std::string>& keys);
