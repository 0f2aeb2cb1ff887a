// MainFrame: the folders the file dialogs start in.

#include <wx/filename.h>

#include "gui/MainFrame.h"

namespace {
// The folder of a file, when that folder is there.
wxString ExistingFolderOf(const wxString& path)
{
    if (path.empty())
        return {};
    const wxString folder = wxFileName(path).GetPath();
    return !folder.empty() && wxFileName::DirExists(folder) ? folder : wxString();
}
} // namespace

wxString MainFrame::StartFolderForSaves() const
{
    // Without a save open, the last one opened (GTK would start in the working
    // folder, where a save never is).
    wxString folder = ExistingFolderOf(DocumentPath());
    if (folder.empty() && m_recentFiles.GetCount() > 0)
        folder = ExistingFolderOf(m_recentFiles.GetHistoryFile(0));
    return folder;
}

wxString MainFrame::StartFolderForPictures() const
{
    if (!m_lastPictureFolder.empty() && wxFileName::DirExists(m_lastPictureFolder))
        return m_lastPictureFolder;
    return StartFolderForSaves();
}

void MainFrame::RememberPictureFolder(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    if (!folder.empty())
        m_lastPictureFolder = folder;
}
