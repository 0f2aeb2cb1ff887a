#pragma once

// What differs between the desktops the window runs on: where the program's
// icon comes from and where its settings live. One file per desktop
// (DesktopGtk.cpp, DesktopWindows.cpp), chosen by the build.

#include <filesystem>

class wxTopLevelWindow;

// Gives the window the program's icon, once it is on screen.
void ShowProgramIcon(wxTopLevelWindow* window);

// The folder for the program's settings; empty when there is none.
std::filesystem::path UserSettingsFolder();
