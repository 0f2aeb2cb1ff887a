#pragma once

// A slot list on screen: the main list or the import list. It shows the
// document's order as labels and reads every key from the document, never
// from the widget; the one thing it keeps is which of its slots is shown
// (the label for messages, the exact key for lookups).

#include <cstddef>
#include <string>

#include <wx/string.h>

#include "core/document/CostumeDocument.h"

class wxListBox;

class SlotListView
{
public:
    enum class Which
    {
        Main,
        Import
    };

    SlotListView(wxListBox* list, const CostumeDocument& document, Which which);

    // Follows one change of the document's order.
    void Follow(const DocumentChange& change);

    wxListBox* List() const { return m_list; }
    std::size_t Count() const;
    // The selected row, kNoRow for none.
    std::size_t SelectedRow() const;
    // Selects the row the way a click leaves it.
    void Select(std::size_t row);
    // The key of the slot at the row, from the document; empty for none.
    std::string KeyAt(std::size_t row) const;

    // The slot the views show, marked when a show starts.
    void MarkShown(std::size_t row);
    void ForgetShown();
    const wxString& ShownName() const { return m_shownName; }
    const std::string& ShownKey() const { return m_shownKey; }

private:
    void Refill();

    wxListBox* m_list;
    const CostumeDocument& m_document;
    Which m_which;
    wxString m_shownName;
    std::string m_shownKey;
};
