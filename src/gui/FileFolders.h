#pragma once

// Where the file dialogs start: the folder of the current save, or of the
// last picture used.

#include <wx/string.h>

class CostumeDocument;
class wxFileHistory;

class FileFolders
{
public:
    FileFolders(const CostumeDocument& document, const wxFileHistory& recentFiles)
        : m_document(document), m_recentFiles(recentFiles)
    {
    }

    wxString ForSaves() const;
    wxString ForPictures() const;
    // The folder of a picture exported or read, for the next picture dialog.
    void RememberPicture(const wxString& path);

private:
    const CostumeDocument& m_document;
    const wxFileHistory& m_recentFiles;
    wxString m_lastPictureFolder;
};
