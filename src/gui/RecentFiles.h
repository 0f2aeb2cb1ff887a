#pragma once

// The list behind File > Open Recent, kept in the settings file
// (costume-editor.conf in the XDG configuration folder, a wxFileConfig text)
// under [RecentFiles].

#include <filesystem>
#include <string>

#include <wx/string.h>

class wxFileHistory;
class wxMenu;

// The settings file; empty when neither XDG_CONFIG_HOME nor HOME is known.
std::filesystem::path SettingsFilePath();

// Adds the files the settings file lists, most recent first. A missing,
// unreadable, oversized or broken file, or an entry that is not a plausible
// absolute path, is left out without a word: the list is a convenience.
void LoadRecentFiles(wxFileHistory& history);

// Writes the list into the settings file, keeping its other entries. False,
// with the reason, when it could not be written.
bool SaveRecentFiles(wxFileHistory& history, std::string& why);

// How Open Recent names a file: the home folder as "~", a long path shortened
// in the middle (its end, with the file name, stays).
wxString ReadablePath(const wxString& path, const wxString& home);

// Names each file of the list in `menu` readably, with the full path as the
// item's help text.
void LabelRecentFilesMenu(const wxFileHistory& history, wxMenu* menu);
