// MainFrame: the value editor of the Edit page.

#include "gui/MainFrame.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/valtext.h>

#include "gui/ExceptionMessage.h"
#include "gui/ParameterTree.h"
#include "gui/TextConversion.h"
#include "core/editing/ValueEditing.h"

namespace {

// The selected row, or an invalid id when there is none (the hidden root
// counts as none).
wxTreeItemId SelectedRow(wxTreeCtrl* tree)
{
    const wxTreeItemId item = tree->GetSelection();
    if (!item.IsOk() || item == tree->GetRootItem())
        return wxTreeItemId();
    return item;
}

// The labels of the item's ancestors below the root, top-down, as keys. The
// item's own label is not part of it: a value item stands for its member.
std::vector<std::string> ParentKeys(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    std::vector<std::string> keys;
    const wxTreeItemId root = tree->GetRootItem();
    for (wxTreeItemId parent = tree->GetItemParent(item); parent.IsOk() && parent != root;
         parent = tree->GetItemParent(parent))
        keys.push_back(ToUtf8(tree->GetItemText(parent)));
    std::reverse(keys.begin(), keys.end());
    return keys;
}

long FilterStyle(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
        return wxFILTER_DIGITS;
    case ValueKind::Real:
        return wxFILTER_NUMERIC;
    case ValueKind::String:
        break;
    }
    return wxFILTER_EMPTY;
}

} // namespace

void MainFrame::OnParameterSelected(wxTreeEvent&)
{
    // Whatever was in the box belongs to the row before; the box opens again
    // only for a value the editor can write.
    ClearValueEditor();
    m_valueItem.Unset();
    const wxTreeItemId item = SelectedRow(m_parameterTree);
    if (!m_treeShowsShownSlot || !item.IsOk() || m_parameterTree->ItemHasChildren(item) ||
        IsMoreChildrenItem(m_parameterTree, item) || !OneSlotSelected())
        return;

    try {
        const nlohmann::json* record = m_document.Record(m_shownSlotKey);
        if (!record)
            return;
        const nlohmann::json& parameters = record->at("costumeParameter");
        const nlohmann::json& node = FindParameterNode(parameters, ParentKeys(m_parameterTree, item));
        const std::optional<ValueKind> kind = EditableValueKind(node);
        if (!kind)
            return; // null, or a member holding an empty object or array
        const ValueBoxText content = ValueBoxContent(node);
        const wxString shown = FromUtf8(content.text);
        m_valueText->SetValue(shown);
        if (!content.editable) {
            // Shown cut and the box stays shut; its end, which says why, in view.
            m_valueText->SetInsertionPointEnd();
            return;
        }
        if (m_valueText->GetValue() != shown) {
            // The box cannot hold this text (a NUL, or more than a text entry
            // keeps): an Enter would cut the stored value short.
            ClearValueEditor();
            return;
        }
        m_valueKind = *kind;
        m_valueString = shown;
        m_valueText->SetValidator(wxTextValidator(FilterStyle(m_valueKind), &m_valueString));
        m_valueText->Enable();
        m_valueItem = item;
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void MainFrame::OnValueEntered(wxCommandEvent&)
{
    // The box is shut whenever no editable value is selected; an Enter that
    // still arrives then must not write a scalar over an object or array.
    const wxTreeItemId item = SelectedRow(m_parameterTree);
    if (!m_treeShowsShownSlot || !m_valueText->IsEnabled() || !item.IsOk() || item != m_valueItem ||
        !OneSlotSelected())
        return;

    const std::vector<std::string> path = ParentKeys(m_parameterTree, item);
    const wxString text = m_valueText->GetValue();
    const DocumentOutcome outcome =
        m_document.EditValue(SelectedSlotRow(), path, m_valueKind, ToUtf8(m_valueString), ToUtf8(text));
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    // From here on the box's text stands for the stored value.
    m_valueString = text;
    try {
        const nlohmann::json* record = m_document.Record(m_shownSlotKey);
        if (record) {
            const nlohmann::json& node = FindParameterNode(record->at("costumeParameter"), path);
            m_parameterTree->SetItemText(item, FromUtf8(EditedLabel(node)));
        }
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}
