#pragma once

// A slot list shows labels; the exact key of each entry's record is kept
// beside it as the entry's client data. Every command finds records through
// these keys, never through the shown text.

#include <string>
#include <vector>

#include <wx/string.h>

class wxListBox;

// Appends entries for the keys at the end of the list, in order.
void AppendSlotKeys(wxListBox* list, const std::vector<std::string>& keys);
// Inserts one entry at the position (0 to count).
void InsertSlotKey(wxListBox* list, int position, const std::string& key);
// The key of the entry at the index; empty when the index is out of range.
std::string SlotKeyAt(const wxListBox* list, int index);
// All keys in list order.
std::vector<std::string> ListedSlotKeys(const wxListBox* list);
// Exchanges two entries, labels and keys together.
void SwapSlotEntries(wxListBox* list, int first, int second);
// The label a list shows for a key, as display text.
wxString SlotLabelText(const std::string& key);
