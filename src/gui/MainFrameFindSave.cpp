// MainFrame: finding the save when there is no USERPROFILE (Linux, with the
// game in Steam's compatibility layer or in Wine).

#include <wx/log.h>
#include <wx/utils.h>

#include "gui/MainFrame.h"
#include "gui/TextConversion.h"
#include "core/locate/NewestSave.h"
#include "core/locate/SaveSearch.h"

void MainFrame::OpenFoundSaveFile()
{
    const HomeEnvironment environment = ReadHomeEnvironment();
    SaveChoice choice;
    {
        wxBusyCursor busy;
        choice = LoadNewestSave(FindSaveFiles(environment));
    }
    // Nothing found is the usual case on a machine without the game, and a
    // broken save is the game's or the disk's doing: the status line says
    // so, without a box before the window.
    if (choice.loaded) {
        ClearCostumeView();
        m_document.Adopt(choice.opened, std::move(*choice.loaded));
        wxLogStatus(this, "Costume Save Data Loaded");
    }
    wxLogStatus(this, "%s", FromUtf8Lossy(DescribeSaveChoice(choice, environment)));
}
