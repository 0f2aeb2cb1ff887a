#pragma once

#include <wx/string.h>

class wxFrame;
class wxWindow;
struct DocumentOutcome;

// Asks for a save file to open, starting in `folder` (empty: the toolkit's
// choice); empty when the user cancels.
wxString OpenCostumeFileDialog(wxWindow* parent, const wxString& folder = wxString());

struct LoadProblem;

// Why a file did not load: what the reader, parser or decoder said in the
// "Exception Caught" box, then why the file is refused in the "Incorrect
// File" box; each only when there is something to say.
void ShowLoadProblem(const LoadProblem& problem);

// The status line of a load, and its boxes when it failed.
void ReportLoad(wxFrame* frame, const DocumentOutcome& outcome);
