#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/listbox.h>
#include <wx/settings.h>

#include "core/savefile/SlotNaming.h"
#include "gui/ListSelection.h"

// A list box for slot names. GTK's list box measures the text of every entry
// each time its best size is asked for, making a text layout for each, and a
// window layout asks several times: for a full wardrobe that was tens of
// milliseconds of start-up spent measuring the same names. Here the entries
// are measured with one device context, to the same size GTK's list box
// gives, and the size is kept until an entry or the font changes.
//
// Several rows can be selected (Shift and Ctrl with a click or the arrow
// keys, Ctrl+A). GetSelection then names the current row, the one last
// clicked or moved to, which is the one the window shows; SetSelection
// selects that row alone, so that code written for one selected row reads and
// acts as before.
//
// Beyond the game's slot limit the list keeps the size it had when empty:
// measuring 100,000 entries takes seconds.
//
// Its rows are of one height (UseFixedHeightRows), so that GTK does not
// measure every row either; once the entries have changed, the column is
// given the width of the widest label (beyond the slot limit, of the widest
// of the labels with the most characters).
class SlotListBox : public wxListBox
{
public:
    SlotListBox(wxWindow* parent, wxWindowID id)
        : wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED)
        , m_emptyBestSize(wxListBox::DoGetBestSize())
    {
        UseFixedHeightRows(this);
        // Where the toolkit has no cursor to ask, the row a selection event
        // names is the current one.
        Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
            event.Skip();
            if (event.IsSelection())
                m_current = event.GetInt();
        });
    }

    using wxListBox::SetSelection;

    int GetSelection() const override
    {
        const int cursor = ListCursorRow(this);
        const int count = static_cast<int>(GetCount());
        if (cursor >= 0 && cursor < count && IsSelected(cursor))
            return cursor;
        if (m_current >= 0 && m_current < count && IsSelected(m_current))
            return m_current;
        wxArrayInt rows;
        return GetSelections(rows) > 0 ? rows[0] : wxNOT_FOUND;
    }

    int GetSelections(wxArrayInt& rows) const override
    {
        if (NativeSelectedRows(this, rows))
            return static_cast<int>(rows.size());
        return wxListBox::GetSelections(rows);
    }

    void SetSelection(int n) override
    {
        DoSetSelection(wxNOT_FOUND, true);
        if (n != wxNOT_FOUND)
            DoSetSelection(n, true);
        m_current = n;
        UpdateOldSelections();
    }

    // Selects the rows (sorted, each in range) and nothing else, `current`
    // among them being the row the keys move from; reads the selection back
    // once rather than once a row.
    void SelectRows(const std::vector<std::size_t>& rows, int current)
    {
        SelectListRow(this, current);
        AddToSelection(rows);
        if (current >= 0)
            EnsureVisible(current);
    }

    // Adds the rows (sorted) to the selection, reading it back once.
    void AddToSelection(const std::vector<std::size_t>& rows)
    {
        m_selectingRows = true;
        for (std::size_t row : rows)
            DoSetSelection(static_cast<int>(row), true);
        m_selectingRows = false;
        UpdateOldSelections();
    }

    void SetString(unsigned int n, const wxString& text) override
    {
        Changed();
        wxListBox::SetString(n, text);
    }

    bool SetFont(const wxFont& font) override
    {
        Changed();
        return wxListBox::SetFont(font);
    }

    // What the column is given: the width of the widest label; beyond the
    // slot limit, of the widest of the labels with the most characters.
    wxCoord LabelColumnWidth() const { return Widest(); }

    // Gives the column the width of the widest label now rather than once
    // the entries' changes are done.
    void FitColumn()
    {
        m_columnPending = false;
        SetListColumnWidth(this, Widest());
    }

protected:
    wxSize DoGetBestSize() const override
    {
        if (GetCount() > kSlotLimit)
            return m_emptyBestSize;
        if (!m_measured || GetFont() != m_measuredFont) {
            m_bestSize = Measure();
            m_measuredFont = GetFont();
            m_measured = true;
        }
        return m_bestSize;
    }

    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                      wxClientDataType type) override
    {
        Changed();
        return wxListBox::DoInsertItems(items, pos, clientData, type);
    }
    int DoInsertOneItem(const wxString& item, unsigned int pos) override
    {
        Changed();
        return wxListBox::DoInsertOneItem(item, pos);
    }
    void DoDeleteOneItem(unsigned int n) override
    {
        Changed();
        wxListBox::DoDeleteOneItem(n);
        // The selection's rows moved: the next click compares against these.
        UpdateOldSelections();
    }
    void DoClear() override
    {
        Changed();
        wxListBox::DoClear();
        m_current = wxNOT_FOUND;
        UpdateOldSelections();
    }
    void DoSetSelection(int n, bool select) override
    {
        wxListBox::DoSetSelection(n, select);
        if (!m_selectingRows)
            UpdateOldSelections();
    }

private:
    // The entries or the font changed: measure again when asked, and fit the
    // column once, after all of the changes the current event makes.
    void Changed()
    {
        m_measured = false;
        m_widestKnown = false;
        if (!m_columnPending) {
            m_columnPending = true;
            CallAfter([this] {
                if (m_columnPending)
                    FitColumn();
            });
        }
    }

    // What GTK's list box computes: the widest entry, with room for three
    // characters and a scroll bar beside it, and between 3 and 10 rows.
    wxSize Measure() const
    {
        int charWidth = 0;
        int charHeight = 0;
        GetTextExtent("X", &charWidth, &charHeight);
        const wxCoord widest = Widest();
        const int rows = std::clamp(static_cast<int>(GetCount()), 3, 10);
        return wxSize(widest + 3 * charWidth + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                      (charHeight + 4) * rows);
    }

    // The width of the widest label; beyond the slot limit, of the widest of
    // the labels with the most characters.
    wxCoord Widest() const
    {
        if (m_widestKnown && GetFont() == m_widestFont)
            return m_widest;
        std::vector<unsigned int> rows;
        const unsigned int count = GetCount();
        if (count <= kSlotLimit) {
            rows.resize(count);
            for (unsigned int i = 0; i < count; ++i)
                rows[i] = i;
        } else {
            std::vector<std::pair<std::size_t, unsigned int>> lengths(count);
            for (unsigned int i = 0; i < count; ++i)
                lengths[i] = {GetString(i).length(), i};
            const std::size_t kept = 32;
            std::partial_sort(lengths.begin(), lengths.begin() + kept, lengths.end(),
                              [](const auto& a, const auto& b) { return a.first > b.first; });
            for (std::size_t i = 0; i < kept; ++i)
                rows.push_back(lengths[i].second);
        }
        wxCoord widest = 0;
        if (!rows.empty()) {
            wxClientDC dc(const_cast<SlotListBox*>(this));
            dc.SetFont(GetFont());
            for (unsigned int row : rows) {
                wxCoord width = 0;
                dc.GetTextExtent(GetString(row), &width, nullptr);
                widest = std::max(widest, width);
            }
        }
        m_widest = widest;
        m_widestFont = GetFont();
        m_widestKnown = true;
        return widest;
    }

    wxSize m_emptyBestSize;
    int m_current = wxNOT_FOUND;
    bool m_selectingRows = false;
    mutable bool m_measured = false;
    mutable wxSize m_bestSize;
    mutable wxFont m_measuredFont;
    mutable bool m_widestKnown = false;
    mutable wxCoord m_widest = 0;
    mutable wxFont m_widestFont;
    bool m_columnPending = false;
};
