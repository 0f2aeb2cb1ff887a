#pragma once

// Writing the main document back to its file, and the questions about
// unsaved changes and about a file that another program changed.

#include "gui/WindowParts.h"

class SaveCommands
{
public:
    explicit SaveCommands(const WindowParts& parts) : m_parts(parts) {}

    // File > Save.
    void Save();
    // Asks whether to save unsaved changes before they are dropped: true to
    // go on (saved or discarded, or nothing to ask), false to keep the
    // document.
    bool AskToSaveChanges();

private:
    // Save found the file changed by another program since it was read or
    // written: asks whether to replace it anyway (true for Yes).
    bool ConfirmReplacingChangedFile();

    const WindowParts& m_parts;
};
