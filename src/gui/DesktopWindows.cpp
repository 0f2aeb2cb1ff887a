#include "gui/Desktop.h"

#include <wx/iconbndl.h>
#include <wx/stdpaths.h>
#include <wx/toplevel.h>

#include "gui/TextConversion.h"

void ShowProgramIcon(wxTopLevelWindow* window)
{
    // Windows has no icon theme: the icon is in the program's resources.
    window->SetIcons(wxIconBundle(wxS("AAAA_APP"), nullptr));
}

std::filesystem::path UserSettingsFolder()
{
    // The user's application data, as wx knows it.
    return ToFilePath(wxStandardPaths::Get().GetUserDataDir());
}
