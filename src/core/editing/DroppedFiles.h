#pragma once

// What a file dropped onto the window asks for, decided without a window: a
// save file opens (as the main file, or as the import file on the Transfer
// page), a costume picture overwrites the shown slot when dropped on its
// thumbnail, and anything else is refused with a short reason.

#include <string>
#include <vector>

enum class DropPlace
{
    Window,        // anywhere on the window that has no place of its own
    TransferPage,  // the Transfer page: save files are import files there
    Thumbnail,     // the main thumbnail: pictures overwrite the shown slot
};

enum class DropAction
{
    OpenMainFile,
    OpenImportFile,
    OverwriteShownSlot,
    Refuse,
};

struct DropDecision
{
    DropAction action = DropAction::Refuse;
    std::string path;     // the file to act on
    std::string reason;   // for Refuse: the message to show
};

// `paths` are the dropped files as UTF-8 paths; `slotShown` tells whether the
// main view shows a slot that a picture could overwrite.
DropDecision DecideDrop(const std::vector<std::string>& paths, DropPlace place, bool slotShown);

// The save-file name rule of File > Open's filter ("*.sav*", any case), so a
// drop accepts what the dialog lists, costume.sav.bak included.
bool LooksLikeSaveFile(const std::string& path);
// A picture: a PNG, or a picture a costume picture may have been turned into
// on its way (JPEG, WebP, GIF, BMP, HEIC, AVIF), by its name's ending, any case.
bool LooksLikePicture(const std::string& path);
