#pragma once

// Costume codes in the window: Copy Costume Code puts a code for the selected
// slots on the clipboard (with their pictures, or without for a short one);
// Paste Costume Code, or text files holding codes dropped on the slot list,
// add their costumes as new slots at the end, in one step of the history.

#include <filesystem>
#include <string>
#include <vector>

#include "gui/WindowParts.h"

class SlotShow;

class CostumeCodeCommands
{
public:
    CostumeCodeCommands(const WindowParts& parts, SlotShow& show) : m_parts(parts), m_show(show) {}

    // While a file is open and a slot is selected.
    bool CanCopy() const;
    // While slots can be added.
    bool CanPaste() const;

    void Copy(bool withPicture);
    void Paste();
    // Each file is read (within a code's bound) and all its codes added together.
    void AddFromTextFiles(const std::vector<std::filesystem::path>& files);

private:
    // Adds the codes' costumes, or shows why none was added.
    void AddCodes(const std::vector<std::string>& texts);

    const WindowParts& m_parts;
    SlotShow& m_show;
};

// A file a dropped code may come in: a .txt file (any case).
bool LooksLikeCodeFile(const std::string& path);
