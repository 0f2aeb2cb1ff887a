#pragma once

#include <cstddef>
#include <vector>

#include <wx/dynarray.h>

class wxListBox;

// Selects `row` of a slot list, and only it, the way a click would leave it,
// so that the arrow keys and every command start from the row the user sees.
// Every selection the program makes in a slot list goes through here.
void SelectListRow(wxListBox* list, int row);

// The selected rows, ascending.
std::vector<std::size_t> SelectedListRows(const wxListBox* list);

// The selected rows, ascending, asked of the toolkit in one call; false where
// it cannot say. wxWidgets asks GTK row by row, which for a long list costs
// milliseconds each time the selection is read, and it reads it after every
// change to the rows.
bool NativeSelectedRows(const wxListBox* list, wxArrayInt& rows);

// The row the list's keyboard cursor is on (the last clicked or moved to);
// -1 when the toolkit does not say.
int ListCursorRow(const wxListBox* list);

// Gives every row of the list one height, so that the toolkit lays out only
// the rows it shows: by itself GTK measures the text of every row before the
// window goes idle, which for tens of thousands of slots is most of start-up.
// The column then no longer sizes itself to its text: SetListColumnWidth
// gives it the width of the widest label, so that a long name still scrolls.
void UseFixedHeightRows(wxListBox* list);
void SetListColumnWidth(wxListBox* list, int textWidth);
