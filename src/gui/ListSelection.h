#pragma once

class wxListBox;

// Selects `row` of a slot list the way a click would leave it, so that the
// arrow keys and every command start from the row the user sees. Every
// selection the program makes in a slot list goes through here.
void SelectListRow(wxListBox* list, int row);
