// MainFrame: finding the save when there is no USERPROFILE (Linux, with the
// game in Steam's compatibility layer or in Wine).

#include <wx/log.h>

#include "gui/MainFrame.h"
#include "gui/TextConversion.h"
#include "core/locate/SaveSearch.h"
#include "core/savefile/SlotNaming.h"

void MainFrame::OpenFoundSaveFile()
{
    const HomeEnvironment environment = ReadHomeEnvironment();
    const std::vector<FoundSave> saves = FindSaveFiles(environment);
    // Not finding one is the usual case on a machine without the game: a
    // hint, not an error box.
    if (saves.empty()) {
        wxLogStatus(this, "No save file was found. Use File > Open to choose costume.sav.");
        return;
    }
    const FoundSave& newest = saves.front();
    if (!OpenMainFile(FromUtf8Lossy(newest.path.u8string())))
        return;
    const wxString where = FromUtf8Lossy(CutForDisplay(PathForDisplay(newest.path, environment), 400));
    if (saves.size() == 1)
        wxLogStatus(this, "Opened the save found at %s", where);
    else
        wxLogStatus(this, "Opened the newest of %zu saves found: %s", saves.size(), where);
}
