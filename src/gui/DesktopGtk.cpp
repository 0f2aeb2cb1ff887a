#include "gui/Desktop.h"

#include <wx/artprov.h>
#include <wx/toplevel.h>

#include "core/locate/SaveSearch.h"

void ShowProgramIcon(wxTopLevelWindow* window)
{
    // The icon of the installed program, from the icon theme (none when it
    // runs from the build folder): looking it up waits until the window is
    // on screen.
    window->CallAfter([window] {
        window->SetIcons(wxArtProvider::GetIconBundle("io.github.costume_editor.CostumeEditor", wxART_FRAME_ICON));
    });
}

std::filesystem::path UserSettingsFolder()
{
    // XDG_CONFIG_HOME, or ~/.config.
    return SettingsFolder(ReadHomeEnvironment());
}
