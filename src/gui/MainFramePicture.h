#pragma once

// Shared by the export and the overwrite handlers.

#include <wx/string.h>

class wxFrame;

// An image failure: the "Error" box, then the same text on the status line.
void ShowPictureError(wxFrame* frame, const wxString& text);
