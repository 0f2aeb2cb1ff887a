#pragma once

#include <wx/aboutdlg.h>

// What Help > About shows: name, version, licence and what the program does.
wxAboutDialogInfo ProgramAboutInfo();
