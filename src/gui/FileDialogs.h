#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// Every "which file?" question goes through AskForFile, so that tests can
// answer it (GTK file dialogs cannot be answered from a modal hook) and check
// what was asked.
struct FileDialogRequest
{
    wxWindow* parent = nullptr;
    wxString message;
    wxString defaultDir;
    wxString defaultFile;
    wxString wildcard;
    long style = 0;
};

// Returns the chosen path, or an empty string when the user cancels.
wxString AskForFile(const FileDialogRequest& request);

using FileDialogHandler = std::function<wxString(const FileDialogRequest&)>;
// Replaces the real dialog; an empty handler restores it.
void SetFileDialogHandler(FileDialogHandler handler);
