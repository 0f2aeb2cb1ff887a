#include "gui/ParameterTree.h"

#include <wx/treectrl.h>

#include "gui/TextConversion.h"
#include "core/savefile/SlotNaming.h"

namespace {
void AppendChildValue(wxTreeCtrl* tree, const wxTreeItemId& item, const nlohmann::json& value)
{
    if (value.is_structured())
        FillParameterTree(tree, item, value);
    else
        // A value's label is only shown, never walked, so a long one is cut:
        // GTK lays out every character it is given.
        tree->AppendItem(item, FromUtf8(CutForDisplay(value.dump())));
}
} // namespace

void FillParameterTree(wxTreeCtrl* tree, const wxTreeItemId& parent, const nlohmann::json& value)
{
    if (value.is_object()) {
        for (const auto& member : value.items())
            AppendChildValue(tree, tree->AppendItem(parent, FromUtf8(member.key())), member.value());
    } else if (value.is_array()) {
        for (const auto& element : value)
            AppendChildValue(tree, tree->AppendItem(parent, "Array element"), element);
    }
}
