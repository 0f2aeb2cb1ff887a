#pragma once

class wxListBox;

// Selects `row` of a slot list the way a click would leave it, so that the
// arrow keys and every command start from the row the user sees. Every
// selection the program makes in a slot list goes through here.
void SelectListRow(wxListBox* list, int row);

// Gives every row of the list one height, so that the toolkit lays out only
// the rows it shows: by itself GTK measures the text of every row before the
// window goes idle, which for tens of thousands of slots is most of start-up.
// The column then no longer sizes itself to its text: SetListColumnWidth
// gives it the width of the widest label, so that a long name still scrolls.
void UseFixedHeightRows(wxListBox* list);
void SetListColumnWidth(wxListBox* list, int textWidth);
