/*
 * Keeps a wxListBox in step with the document's main or import order by applying each
 * DocumentChange to it as it happens, without rebuilding the list. Changes that belong to the
 * other list are ignored, and only an open refills it. Keys are always read from the document by
 * row. While an insertion record is set, inserted rows are collected and shifted as later inserts
 * and erases move them.
 */
#include "gui/SlotListView.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/listbox.h>

#include "gui/ListSelection.h"
#include "gui/SlotListBox.h"
#include "gui/SlotListKeys.h"

SlotListView::SlotListView(wxListBox* list, const CostumeDocument& document, Which which)
    : m_list(list), m_document(document), m_which(which)
{
}

void SlotListView::Follow(const DocumentChange& change)
{
    using Kind = DocumentChange::Kind;
    const bool main = m_which == Which::Main;
    switch (change.kind) {
    case Kind::Opened:
    case Kind::ImportOpened:
        // `(kind == Opened) == main` is true for Opened on the main list and for ImportOpened on
        // the import list; the same test picks the list in the insert and erase cases.
        if ((change.kind == Kind::Opened) == main)
            Refill();
        break;
    case Kind::SlotInserted:
    case Kind::ImportSlotInserted:
        if ((change.kind == Kind::SlotInserted) == main) {
            m_list->Insert(SlotLabelText(KeyAt(change.row)), static_cast<unsigned>(change.row));
            // GTK's list ignores a click on the index it last reported, even when another
            // entry has moved there since; selecting again makes it remember the new index.
            const int selection = m_list->GetSelection();
            if (selection != wxNOT_FOUND)
                SelectListRow(m_list, selection);
            if (m_insertions) {
                // Recorded rows at or after the insertion move down one before the new row is
                // added: recorded {2, 5} with an insert at 3 gives {2, 6, 3}.
                for (std::size_t& row : *m_insertions)
                    row += row >= change.row ? 1 : 0;
                m_insertions->push_back(change.row);
            }
        }
        break;
    case Kind::SlotErased:
    case Kind::ImportSlotErased:
        if ((change.kind == Kind::SlotErased) == main) {
            m_list->Delete(static_cast<unsigned>(change.row));
            if (m_insertions) {
                auto& rows = *m_insertions;
                // An erased recorded row is dropped and later ones move up one: {2, 6, 3} with row
                // 3 erased gives {2, 5}.
                rows.erase(std::remove(rows.begin(), rows.end(), change.row), rows.end());
                for (std::size_t& row : rows)
                    row -= row > change.row ? 1 : 0;
            }
        }
        break;
    case Kind::SlotsSwapped:
        // Only the main list follows a swap.
        if (main) {
            // The document has swapped already: each row takes its new label.
            m_list->SetString(static_cast<unsigned>(change.row), SlotLabelText(KeyAt(change.row)));
            m_list->SetString(static_cast<unsigned>(change.otherRow), SlotLabelText(KeyAt(change.otherRow)));
        }
        break;
    case Kind::Changed:
        break;
    }
}

void SlotListView::Refill()
{
    m_list->Clear();
    const std::vector<std::string>& keys = m_which == Which::Main ? m_document.Order() : m_document.ImportOrder();
    // An empty order leaves the list cleared with nothing appended.
    if (keys.empty())
        return;
    wxArrayString labels;
    labels.reserve(keys.size());
    for (const std::string& key : keys)
        labels.Add(SlotLabelText(key));
    // All labels go in with one call, so a SlotListBox notes the change once instead of once per
    // entry.
    m_list->Append(labels);
}

std::size_t SlotListView::Count() const
{
    return m_list->GetCount();
}

std::size_t SlotListView::SelectedRow() const
{
    const int selection = m_list->GetSelection();
    // wxNOT_FOUND becomes kNoRow; on a SlotListBox, GetSelection gives the current row among
    // several.
    return selection == wxNOT_FOUND ? kNoRow : static_cast<std::size_t>(selection);
}

std::vector<std::size_t> SlotListView::SelectedRows() const
{
    return SelectedListRows(m_list);
}

void SlotListView::Select(std::size_t row)
{
    SelectListRow(m_list, static_cast<int>(row));
}

void SlotListView::SelectRows(const std::vector<std::size_t>& rows, std::size_t current)
{
    if (rows.empty())
        return;
    // A `current` outside the rows falls back to the first row, so the current row is always a
    // selected one.
    if (std::find(rows.begin(), rows.end(), current) == rows.end())
        current = rows.front();
    // Selecting several rows needs a SlotListBox; on a plain wxListBox this call does nothing.
    if (auto* slots = dynamic_cast<SlotListBox*>(m_list))
        slots->SelectRows(rows, static_cast<int>(current));
}

std::string SlotListView::KeyAt(std::size_t row) const
{
    return m_which == Which::Main ? m_document.KeyAt(row) : m_document.ImportKeyAt(row);
}

void SlotListView::MarkShown(std::size_t row)
{
    // Both the key and the shown label are copied, so they outlive a later move or erase of the
    // row.
    m_shownKey = KeyAt(row);
    m_shownName = m_list->GetString(static_cast<unsigned>(row));
}

void SlotListView::ForgetShown()
{
    m_shownKey.clear();
    m_shownName.clear();
}
