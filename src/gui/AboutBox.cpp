/*
 * Fills the About dialog's details from fixed texts and the program's version constant; the caller
 * shows the result.
 */
#include "gui/AboutBox.h"

#include "core/Version.h"

wxAboutDialogInfo ProgramAboutInfo()
{
    wxAboutDialogInfo info;
    info.SetName("Velda Costume Editor");
    info.SetVersion(kProgramVersion);
    info.SetDescription("Lists, edits, exports and transfers the costume slots of a game's costume.sav.");
    // As the package's metadata says.
    info.SetLicence("Proprietary software: all rights reserved.");
    return info;
}
