#pragma once

// Opening save files: the main file (at start-up, from File > Open, Open
// Recent or a drop) and the import file of the Transfer page.

#include <wx/string.h>

#include "gui/WindowParts.h"

class FileFolders;
class SaveCommands;
class SlotShow;

class OpenCommands
{
public:
    OpenCommands(const WindowParts& parts, SlotShow& show, SaveCommands& save, const FileFolders& folders)
        : m_parts(parts), m_show(show), m_save(save), m_folders(folders)
    {
    }

    // The start-up load: the save below USERPROFILE, or without it the
    // newest save found.
    void LoadDefault();
    // True when the file was loaded.
    bool OpenMain(const wxString& path);
    // File > Open.
    void AskAndOpenMain();
    // A main file that the user chose (dialog, Open Recent or drop):
    // unsaved changes are asked about first.
    void OpenChosenMain(const wxString& path);

    // The Transfer page's button.
    void AskAndOpenImport();
    void OpenImport(const wxString& path);

private:
    // Without USERPROFILE: opens the newest save found in Steam's and Wine's
    // folders that loads, and says in the status line which one it was, which
    // newer one could not be read, or that there is none.
    void OpenFound();

    const WindowParts& m_parts;
    SlotShow& m_show;
    SaveCommands& m_save;
    const FileFolders& m_folders;
};
