/*
 * Decides what a drop of files does from the file names and the place of the drop alone. Only a
 * single file is taken. A save file opens as the import file on the transfer page and as the main
 * file anywhere else. A picture overwrites the shown slot, but only when dropped onto the
 * thumbnail while a slot is shown. Anything else is refused with the words to show.
 */
#include "core/editing/DroppedFiles.h"

#include <algorithm>
#include <cctype>

namespace {

// Keeps the part after the last '/', lowercased byte by byte, so "dir/Costume.PNG" gives
// "costume.png".
std::string LowerFileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

DropDecision Refuse(std::string reason)
{
    return {DropAction::Refuse, {}, std::move(reason)};
}

}  // namespace

bool LooksLikeSaveFile(const std::string& path)
{
    // ".sav" may stand anywhere in the name, so "slot.sav.bak" counts as a save file too.
    return LowerFileName(path).find(".sav") != std::string::npos;
}

// The picture endings are tried against the lowercased name, so "Skin.JPEG" counts, and
// "notes.png.txt" does not, since each must end the name.
bool LooksLikePicture(const std::string& path)
{
    // A costume picture passed through a chat service often comes back as
    // one of the others: it goes to the picture reader all the same, which
    // says what it has become and what to ask for instead.
    static const char* const endings[] = {".png", ".jpg", ".jpeg", ".webp", ".gif", ".bmp", ".heic", ".heif", ".avif"};
    const std::string name = LowerFileName(path);
    for (const char* ending : endings)
        if (EndsWith(name, ending))
            return true;
    return false;
}

DropDecision DecideDrop(const std::vector<std::string>& paths, DropPlace place, bool slotShown)
{
    if (paths.size() != 1)
        return Refuse("Drop one file at a time.");
    const std::string& path = paths.front();

    // Save files are checked first, so a name like "x.sav.png" opens as a save file rather than as
    // a picture.
    if (LooksLikeSaveFile(path)) {
        const DropAction action =
            place == DropPlace::TransferPage ? DropAction::OpenImportFile : DropAction::OpenMainFile;
        return {action, path, {}};
    }
    if (LooksLikePicture(path)) {
        if (place != DropPlace::Thumbnail)
            return Refuse("Drop a costume picture onto the thumbnail of the shown slot.");
        if (!slotShown)
            return Refuse("Select a slot before dropping a costume picture onto it.");
        return {DropAction::OverwriteShownSlot, path, {}};
    }
    return Refuse("Only save files (.sav) and costume pictures (.png) can be dropped here.");
}
