#pragma once

// The boxes that tell the user how a document operation failed, shared by
// every handler that calls the document.

#include <wx/string.h>

#include "core/document/DocumentOutcome.h"

class wxFrame;

// The box for an operation that failed: true when there was one.
bool ShowFailure(const DocumentOutcome& outcome);

// An image failure: the "Error" box, then the same text on the status line.
void ShowPictureError(wxFrame* frame, const wxString& text);
