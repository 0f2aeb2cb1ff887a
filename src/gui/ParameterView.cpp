#include "gui/ParameterView.h"

#include <algorithm>
#include <optional>

#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/valtext.h>

#include "core/document/CostumeDocument.h"
#include "core/editing/ValueEditing.h"
#include "gui/ExceptionMessage.h"
#include "gui/OutcomeMessages.h"
#include "gui/ParameterTree.h"
#include "gui/SlotListView.h"
#include "gui/TextConversion.h"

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

ParameterView::ParameterView(wxTreeCtrl* tree, wxTextCtrl* valueBox, CostumeDocument& document,
                             const SlotListView& slots)
    : m_tree(tree), m_valueBox(valueBox), m_document(document), m_slots(slots)
{
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &ParameterView::OnSelected, this);
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDING, &ParameterView::OnExpanding, this);
    m_valueBox->Bind(wxEVT_TEXT_ENTER, &ParameterView::OnValueEntered, this);
}

ParameterView::~ParameterView()
{
    m_tree->Unbind(wxEVT_TREE_SEL_CHANGED, &ParameterView::OnSelected, this);
    m_tree->Unbind(wxEVT_TREE_ITEM_EXPANDING, &ParameterView::OnExpanding, this);
    m_valueBox->Unbind(wxEVT_TEXT_ENTER, &ParameterView::OnValueEntered, this);
}

void ParameterView::StartShow()
{
    m_showsShownSlot = false;
    m_valueItem.Unset();
    ClearValueBox();
}

void ParameterView::Show(const std::string& key, const nlohmann::json& parameters)
{
    m_tree->Freeze();
    try {
        m_treeKey = key;
        ShowParameterTree(m_tree, parameters);
    } catch (...) {
        m_tree->Thaw();
        throw;
    }
    m_tree->Thaw();
    m_showsShownSlot = true;
    m_tree->Refresh(true);
    m_tree->Update();
}

void ParameterView::Clear()
{
    m_tree->DeleteAllItems();
    ClearValueBox();
    // The shown record is gone: nothing may look it up again.
    m_showsShownSlot = false;
    m_valueItem.Unset();
}

void ParameterView::ClearValueBox()
{
    m_valueBox->Disable();
    m_valueBox->Clear();
    m_valueString.clear();
}

std::string ParameterView::ShownKey() const
{
    return m_showsShownSlot ? m_treeKey : std::string();
}

std::vector<std::vector<std::size_t>> ParameterView::Expanded() const
{
    return ExpandedItems(m_tree);
}

void ParameterView::ShowChangedValue(const std::string& treeKey,
                                     const std::vector<std::vector<std::size_t>>& expanded,
                                     const std::vector<std::string>& valuePath)
{
    if (!m_showsShownSlot || valuePath.size() < 2 || valuePath.front() != "costumeParameter")
        return;
    m_tree->Freeze();
    if (treeKey == m_treeKey)
        ExpandItems(m_tree, expanded);
    const wxTreeItemId value =
        FindValueItem(m_tree, std::vector<std::string>(valuePath.begin() + 1, valuePath.end()));
    m_tree->Thaw();
    if (!value.IsOk())
        return;
    m_tree->SelectItem(value);
    m_tree->EnsureVisible(value);
}

void ParameterView::ShutValueBox()
{
    ClearValueBox();
    m_valueItem.Unset();
}

bool ParameterView::OneSlotSelected() const
{
    return m_slots.SelectedRows().size() == 1;
}

bool ParameterView::BoxHoldsStoredValue() const
{
    return m_valueBox->IsEnabled() && m_valueBox->GetValue() == m_valueString;
}

void ParameterView::OnSelected(wxTreeEvent&)
{
    // Whatever was in the box belongs to the row before; the box opens again
    // only for a value the editor can write.
    ClearValueBox();
    m_valueItem.Unset();
    const wxTreeItemId item = SelectedRow(m_tree);
    if (!m_showsShownSlot || !item.IsOk() || m_tree->ItemHasChildren(item) || IsMoreChildrenItem(m_tree, item) ||
        !OneSlotSelected())
        return;

    try {
        const nlohmann::json* record = m_document.Record(m_treeKey);
        if (!record)
            return;
        const nlohmann::json& parameters = record->at("costumeParameter");
        const nlohmann::json& node = FindParameterNode(parameters, ParentKeys(m_tree, item));
        const std::optional<ValueKind> kind = EditableValueKind(node);
        if (!kind)
            return; // null, or a member holding an empty object or array
        const ValueBoxText content = ValueBoxContent(node);
        const wxString shown = FromUtf8(content.text);
        m_valueBox->SetValue(shown);
        if (!content.editable) {
            // Shown cut and the box stays shut; its end, which says why, in view.
            m_valueBox->SetInsertionPointEnd();
            return;
        }
        if (m_valueBox->GetValue() != shown) {
            // The box cannot hold this text (a NUL, or more than a text entry
            // keeps): an Enter would cut the stored value short.
            ClearValueBox();
            return;
        }
        m_valueKind = *kind;
        m_valueString = shown;
        m_valueBox->SetValidator(wxTextValidator(FilterStyle(m_valueKind), &m_valueString));
        m_valueBox->Enable();
        m_valueItem = item;
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void ParameterView::OnValueEntered(wxCommandEvent&)
{
    // The box is shut whenever no editable value is selected; an Enter that
    // still arrives then must not write a scalar over an object or array.
    const wxTreeItemId item = SelectedRow(m_tree);
    if (!m_showsShownSlot || !m_valueBox->IsEnabled() || !item.IsOk() || item != m_valueItem ||
        !OneSlotSelected())
        return;

    const std::vector<std::string> path = ParentKeys(m_tree, item);
    const wxString text = m_valueBox->GetValue();
    const DocumentOutcome outcome =
        m_document.EditValue(m_slots.SelectedRow(), path, m_valueKind, ToUtf8(m_valueString), ToUtf8(text));
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    // From here on the box's text stands for the stored value.
    m_valueString = text;
    try {
        const nlohmann::json* record = m_document.Record(m_treeKey);
        if (record) {
            const nlohmann::json& node = FindParameterNode(record->at("costumeParameter"), path);
            m_tree->SetItemText(item, FromUtf8(EditedLabel(node)));
        }
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void ParameterView::OnExpanding(wxTreeEvent& event)
{
    try {
        // Only the record the tree was built from; a lookup never adds anything.
        const nlohmann::json* record = m_document.Record(m_treeKey);
        if (!record || !record->is_object() || !record->contains("costumeParameter")) {
            event.Veto();
            return;
        }
        AddParameterChildren(m_tree, event.GetItem(), record->at("costumeParameter"));
    } catch (...) {
        event.Veto();
        ShowExceptionMessage(std::current_exception());
    }
}
