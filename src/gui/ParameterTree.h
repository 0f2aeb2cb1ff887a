#pragma once

#include <nlohmann/json.hpp>
#include <wx/treebase.h>

class wxTreeCtrl;

// Appends under `parent` one item per member or element of `value`: members
// by their key, elements as "Array element", scalars as one value item with
// the JSON text. Items carry no data; labels and parents locate the value.
void FillParameterTree(wxTreeCtrl* tree, const wxTreeItemId& parent, const nlohmann::json& value);
