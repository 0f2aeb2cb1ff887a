#include "app/ListSelection.h"

#include <wx/listbox.h>

namespace {
// The remembered index is a protected member of the list's base class; a
// pointer to it formed in a derived class reaches it without casting the list.
struct RememberedSelection : wxListBox
{
    static wxArrayInt& Of(wxListBox& list) { return list.*(&RememberedSelection::m_oldSelections); }
};
} // namespace

void RememberListSelection(wxListBox* list)
{
    if (list->HasMultipleSelection())
        return;
    wxArrayInt& remembered = RememberedSelection::Of(*list);
    remembered.clear();
    const int selection = list->GetSelection();
    if (selection != wxNOT_FOUND)
        remembered.push_back(selection);
}
