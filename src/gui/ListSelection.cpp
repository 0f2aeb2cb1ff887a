#include "gui/ListSelection.h"

#include <wx/listbox.h>

void SelectListRow(wxListBox* list, int row)
{
    list->SetSelection(row);
}
