#pragma once

#include <wx/listbox.h>

#include "document/SlotNaming.h"

// A list box for slot names. GTK's list box measures the text of every entry
// to find its best size, which takes seconds for a file with 100,000 slots.
// Up to the game's slot limit it measures as usual, so a normal file is laid
// out exactly as before; beyond it the list keeps the size it had when empty.
class SlotListBox : public wxListBox
{
public:
    SlotListBox(wxWindow* parent, wxWindowID id)
        : wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0)
        , m_emptyBestSize(wxListBox::DoGetBestSize())
    {
    }

protected:
    wxSize DoGetBestSize() const override
    {
        if (GetCount() <= kSlotLimit)
            return wxListBox::DoGetBestSize();
        return m_emptyBestSize;
    }

private:
    wxSize m_emptyBestSize;
};
