#pragma once

#include <functional>

#include <wx/arrstr.h>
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
// For a dialog with wxFD_MULTIPLE: every path chosen, none when cancelled.
// A test's handler answers it with one path per call, an empty one ending
// the list.
wxArrayString AskForFiles(const FileDialogRequest& request);
// A folder (wxDirDialog with `message`, `defaultDir` and `style`); empty
// when cancelled.
wxString AskForFolder(const FileDialogRequest& request);

using FileDialogHandler = std::function<wxString(const FileDialogRequest&)>;
// Replaces the real dialog; an empty handler restores it.
void SetFileDialogHandler(FileDialogHandler handler);
