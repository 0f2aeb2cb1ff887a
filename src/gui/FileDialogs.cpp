/*
 * Sends every file, multi-file and folder question to a replaceable handler kept in one
 * function-local static, and falls back to the wxWidgets dialog only while that handler is empty.
 * SetFileDialogHandler swaps the handler. AskForFiles calls it again and again, collecting paths
 * until it returns an empty one.
 */
#include "gui/FileDialogs.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace {
FileDialogHandler& Handler()
{
    // A function-local static exists from its first use, so a handler can be set before any other
    // code here runs.
    static FileDialogHandler handler;
    return handler;
}
} // namespace

wxString AskForFile(const FileDialogRequest& request)
{
    if (Handler())
        return Handler()(request);
    wxFileDialog dialog(request.parent, request.message, request.defaultDir, request.defaultFile,
                        request.wildcard, request.style, wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxArrayString AskForFiles(const FileDialogRequest& request)
{
    wxArrayString paths;
    if (Handler()) {
        // An empty answer on the first call gives an empty list, just as a cancelled dialog does.
        for (wxString path = Handler()(request); !path.empty(); path = Handler()(request))
            paths.Add(path);
        return paths;
    }
    wxFileDialog dialog(request.parent, request.message, request.defaultDir, request.defaultFile,
                        request.wildcard, request.style, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        dialog.GetPaths(paths);
    return paths;
}

wxString AskForFolder(const FileDialogRequest& request)
{
    if (Handler())
        return Handler()(request);
    wxDirDialog dialog(request.parent, request.message, request.defaultDir, request.style);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void SetFileDialogHandler(FileDialogHandler handler)
{
    Handler() = std::move(handler);
}
