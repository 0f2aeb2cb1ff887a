#pragma once

#include <wx/string.h>

class CostumeDocument;

// The main document's path as the window shows it.
wxString DocumentPath(const CostumeDocument& document);
