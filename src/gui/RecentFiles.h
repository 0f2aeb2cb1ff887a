#pragma once

// The list behind File > Open Recent, kept in the settings file
// (costume-editor.conf in the XDG configuration folder, a wxFileConfig text)
// under [RecentFiles].

#include <filesystem>
#include <string>

class wxFileHistory;

// The settings file; empty when neither XDG_CONFIG_HOME nor HOME is known.
std::filesystem::path SettingsFilePath();

// Adds the files the settings file lists, most recent first. A missing,
// unreadable, oversized or broken file, or an entry that is not a plausible
// absolute path, is left out without a word: the list is a convenience.
void LoadRecentFiles(wxFileHistory& history);

// Writes the list into the settings file, keeping its other entries. False,
// with the reason, when it could not be written.
bool SaveRecentFiles(wxFileHistory& history, std::string& why);
