#pragma once

// Costume pictures: exporting the shown slot as a picture that carries its
// properties, and overwriting the shown slot from such a picture.

#include <cstddef>
#include <filesystem>
#include <vector>

#include <wx/string.h>

#include "gui/WindowParts.h"

class FileFolders;
class SlotShow;

class PictureCommands
{
public:
    PictureCommands(const WindowParts& parts, SlotShow& show, FileFolders& folders)
        : m_parts(parts), m_show(show), m_folders(folders)
    {
    }

    void Export();
    // Asks for the picture, then overwrites.
    void AskAndOverwrite();
    // Overwrites the shown slot from a picture the user chose (dialog or drop).
    void OverwriteFromFile(const wxString& path);
    // Add from Pictures: asks for the pictures, then adds them.
    void AskAndAddPictures();
    // A new slot at the end for each costume picture (dialog or drop); the
    // refused ones are listed in one box.
    void AddPictures(const std::vector<std::filesystem::path>& pictures);

private:
    // True while a slot is shown that the command may use. The button is
    // enabled only then (an empty key is a legal slot name, so the key alone
    // cannot tell); a stale key must not lead to a lookup that adds a record.
    bool SlotShown(const wxButton* button) const;
    // Export with several slots selected: a picture of each, into a folder
    // (PictureCommandsSeveral.cpp).
    void ExportSeveral(const std::vector<std::size_t>& rows);

    const WindowParts& m_parts;
    SlotShow& m_show;
    FileFolders& m_folders;
};
