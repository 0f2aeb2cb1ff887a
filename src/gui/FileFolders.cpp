#include "gui/FileFolders.h"

#include <wx/filehistory.h>
#include <wx/filename.h>

#include "gui/DocumentPath.h"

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

wxString FileFolders::ForSaves() const
{
    // Without a save open, the last one opened (GTK would start in the working
    // folder, where a save never is).
    wxString folder = ExistingFolderOf(DocumentPath(m_document));
    if (folder.empty() && m_recentFiles.GetCount() > 0)
        folder = ExistingFolderOf(m_recentFiles.GetHistoryFile(0));
    return folder;
}

wxString FileFolders::ForPictures() const
{
    if (!m_lastPictureFolder.empty() && wxFileName::DirExists(m_lastPictureFolder))
        return m_lastPictureFolder;
    return ForSaves();
}

void FileFolders::RememberPicture(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    if (!folder.empty())
        m_lastPictureFolder = folder;
}
