#pragma once

#include <wx/string.h>

class wxWindow;

// Asks for a save file to open, starting in `folder` (empty: the toolkit's
// choice); empty when the user cancels.
wxString OpenCostumeFileDialog(wxWindow* parent, const wxString& folder = wxString());

struct LoadProblem;

// Why a file did not load: what the reader, parser or decoder said in the
// "Exception Caught" box, then why the file is refused in the "Incorrect
// File" box; each only when there is something to say.
void ShowLoadProblem(const LoadProblem& problem);
