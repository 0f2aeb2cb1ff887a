#pragma once

#include <nlohmann/json.hpp>
#include <wx/string.h>

class wxWindow;

// Asks for a save file to open; empty when the user cancels.
wxString OpenCostumeFileDialog(wxWindow* parent);

// Reads and checks the outer document. Shows its own message boxes and
// returns null when the file is refused.
nlohmann::json ReadCostumeSaveFile(const wxString& path);
