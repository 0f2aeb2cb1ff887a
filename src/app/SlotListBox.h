#pragma once

#include <wx/font.h>
#include <wx/listbox.h>

#include "document/SlotNaming.h"

// A list box for slot names. GTK's list box measures the text of every entry
// each time its best size is asked for, and a window layout asks several
// times: for a full wardrobe that is tens of milliseconds of start-up spent
// measuring the same names. The size is kept until an entry or the font
// changes, so a list is laid out exactly as before.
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
            m_bestSize = wxListBox::DoGetBestSize();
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
    wxSize m_emptyBestSize;
    mutable bool m_measured = false;
    mutable wxSize m_bestSize;
    mutable wxFont m_measuredFont;
};
