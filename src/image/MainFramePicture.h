#pragma once

// Shared by the export and the overwrite handlers.

#include <exception>

#include <wx/string.h>

class wxFrame;

// An image failure: the "Error" box, then the same text on the status line.
void ShowPictureError(wxFrame* frame, const wxString& text);

// The exception itself, or one with its text cut to a readable length (a parse
// error quotes the bad text, which a picture can make megabytes long).
std::exception_ptr ReadableException(std::exception_ptr e);
