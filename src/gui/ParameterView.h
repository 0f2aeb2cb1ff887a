#pragma once

// The Edit page's parameter tree and the value box below it. The tree shows
// the parameters of one record of the document; Enter in the box hands the
// typed text to the document. What it keeps is display state only: which
// record the tree was built from, and what the box was opened with.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <wx/string.h>
#include <wx/treebase.h>

#include "core/editing/ValueKind.h"

class CostumeDocument;
class SlotListView;
class wxCommandEvent;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

class ParameterView
{
public:
    // `slots` is the main list: an edit goes to the slot selected there.
    ParameterView(wxTreeCtrl* tree, wxTextCtrl* valueBox, CostumeDocument& document, const SlotListView& slots);
    // The window owns the controls and outlives this.
    ~ParameterView();
    ParameterView(const ParameterView&) = delete;
    ParameterView& operator=(const ParameterView&) = delete;

    // A show starts: until Show succeeds the tree may still show the slot
    // before, so the box stays shut; an edit must never land in a record
    // other than the one on screen.
    void StartShow();
    // Builds the tree for the record `key` names. On an exception the tree
    // is left thawed and StartShow's state kept.
    void Show(const std::string& key, const nlohmann::json& parameters);
    // Nothing is shown.
    void Clear();
    // Several slots are selected: a value is edited in one slot only.
    void ShutValueBox();

    // What an undo or redo needs to open the tree again as it was: the key
    // of the record shown (empty for none) and the expanded items.
    std::string ShownKey() const;
    std::vector<std::vector<std::size_t>> Expanded() const;
    // Shows the value an undone or redone step replaced, in a tree opened as
    // it was when it shows the same record (`treeKey`) again.
    void ShowChangedValue(const std::string& treeKey, const std::vector<std::vector<std::size_t>>& expanded,
                          const std::vector<std::string>& valuePath);

    // True when the value box shows the value stored, not typing.
    bool BoxHoldsStoredValue() const;

    wxTreeCtrl* Tree() const { return m_tree; }
    wxTextCtrl* ValueBox() const { return m_valueBox; }
    ValueKind CurrentValueKind() const { return m_valueKind; }
    const wxString& ValueString() const { return m_valueString; }

private:
    void ClearValueBox();
    bool OneSlotSelected() const;
    void OnSelected(wxTreeEvent& event);
    void OnExpanding(wxTreeEvent& event);
    void OnValueEntered(wxCommandEvent& event);

    wxTreeCtrl* m_tree;
    wxTextCtrl* m_valueBox;
    CostumeDocument& m_document;
    const SlotListView& m_slots;

    // The key of the record the tree was built from; expanding an item reads
    // its children from there.
    std::string m_treeKey;
    // True only while the tree shows the record being shown; a failed show
    // leaves the tree of another slot on screen.
    bool m_showsShownSlot = false;
    // The value item the box was opened for; Enter writes nowhere else.
    wxTreeItemId m_valueItem;
    wxString m_valueString;
    ValueKind m_valueKind = ValueKind::Integer;
};
