#pragma once

class wxListBox;

// Call after the program has changed a single-selection list's entries or
// selection. Under GTK, wxListBox remembers the index of the entry it last
// reported a click on and drops a later click on that index as "no change",
// even when the program has since moved another entry there (by inserting
// above the selection, say): the click would highlight an entry while the
// view went on showing another. This makes the remembered index the entry
// that is selected now, as the library itself does on Windows.
void RememberListSelection(wxListBox* list);
