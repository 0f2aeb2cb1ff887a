#pragma once

// The label a slot list shows for a record's key. The lists keep no keys:
// every command reads them from the document's order, never from the
// shown text.

#include <string>

#include <wx/string.h>

// The label a list shows for a key, as display text.
wxString SlotLabelText(const std::string& key);
