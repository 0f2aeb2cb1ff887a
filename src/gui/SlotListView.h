#pragma once

// A slot list on screen: the main list or the import list. It shows the
// document's order as labels and reads every key from the document, never
// from the widget; the one thing it keeps is which of its slots is shown
// (the label for messages, the exact key for lookups).

#include <cstddef>
#include <string>
#include <vector>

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
    // The selected row, kNoRow for none; with several selected, the current
    // one (last clicked or moved to), which is the one shown.
    std::size_t SelectedRow() const;
    // Every selected row, ascending.
    std::vector<std::size_t> SelectedRows() const;
    // Selects the row, and only it, the way a click leaves it.
    void Select(std::size_t row);
    // Selects the rows (ascending), `current` among them.
    void SelectRows(const std::vector<std::size_t>& rows, std::size_t current);
    // While `rows` is set, the rows where slots come into the list are kept
    // in it, moved along with every later insert and erase.
    void RecordInsertions(std::vector<std::size_t>* rows) { m_insertions = rows; }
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
    std::vector<std::size_t>* m_insertions = nullptr;
};
