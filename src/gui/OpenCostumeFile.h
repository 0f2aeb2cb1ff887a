#pragma once

#include <nlohmann/json.hpp>
#include <wx/string.h>

class wxWindow;

// Asks for a save file to open, starting in `folder` (empty: the toolkit's
// choice); empty when the user cancels.
wxString OpenCostumeFileDialog(wxWindow* parent, const wxString& folder = wxString());

struct FileStamp;

// Reads and checks the outer document. Shows its own message boxes and
// returns null when the file is refused. With `stamp`, also stamps the file
// as it was read.
nlohmann::json ReadCostumeSaveFile(const wxString& path, FileStamp* stamp = nullptr);
