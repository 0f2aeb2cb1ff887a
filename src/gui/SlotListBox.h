#pragma once

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/listbox.h>
#include <wx/settings.h>

#include "core/savefile/SlotNaming.h"

// A list box for slot names. GTK's list box measures the text of every entry
// each time its best size is asked for, making a text layout for each, and a
// window layout asks several times: for a full wardrobe that was tens of
// milliseconds of start-up spent measuring the same names. Here the entries
// are measured with one device context, to the same size GTK's list box
// gives, and the size is kept until an entry or the font changes.
//
// Beyond the game's slot limit the list keeps the size it had when empty:
// measuring 100,000 entries takes seconds.
class SlotListBox : public wxListBox
{
public:
    SlotListBox(wxWindow* parent, wxWindowID id)
        : wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0)
        , m_emptyBestSize(wxListBox::DoGetBestSize())
    {
    }

    void SetString(unsigned int n, const wxString& text) override
    {
        m_measured = false;
        wxListBox::SetString(n, text);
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
        m_measured = false;
        return wxListBox::DoInsertItems(items, pos, clientData, type);
    }
    int DoInsertOneItem(const wxString& item, unsigned int pos) override
    {
        m_measured = false;
        return wxListBox::DoInsertOneItem(item, pos);
    }
    void DoDeleteOneItem(unsigned int n) override
    {
        m_measured = false;
        wxListBox::DoDeleteOneItem(n);
    }
    void DoClear() override
    {
        m_measured = false;
        wxListBox::DoClear();
    }

private:
    // What GTK's list box computes: the widest entry, with room for three
    // characters and a scroll bar beside it, and between 3 and 10 rows.
    wxSize Measure() const
    {
        int charWidth = 0;
        int charHeight = 0;
        GetTextExtent("X", &charWidth, &charHeight);
        wxCoord widest = 0;
        if (GetCount() > 0) {
            wxClientDC dc(const_cast<SlotListBox*>(this));
            dc.SetFont(GetFont());
            for (unsigned int i = 0; i < GetCount(); ++i) {
                wxCoord width = 0;
                dc.GetTextExtent(GetString(i), &width, nullptr);
                widest = std::max(widest, width);
            }
        }
        const int rows = std::clamp(static_cast<int>(GetCount()), 3, 10);
        return wxSize(widest + 3 * charWidth + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                      (charHeight + 4) * rows);
    }

    wxSize m_emptyBestSize;
    mutable bool m_measured = false;
    mutable wxSize m_bestSize;
    mutable wxFont m_measuredFont;
};
