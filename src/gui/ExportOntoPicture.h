#pragma once

// Export onto Picture: the shown slot as a costume picture whose pixels are
// a PNG or JPEG of the player's choosing (a screenshot of the costume, say)
// and whose texts are the slot's, so that Overwrite reads it back as any
// costume picture.

#include "gui/WindowParts.h"

class FileFolders;

// Asks for the image, then for the file to write; shows what went wrong.
void ExportOntoPicture(const WindowParts& parts, FileFolders& folders);
