#pragma once

#include <filesystem>
#include <string>

#include <wx/string.h>

// The one conversion between wx strings and the JSON library's narrow strings
// (slot names, keys, values, paths): UTF-8 both ways.
std::string ToUtf8(const wxString& text);
wxString FromUtf8(const std::string& text);

// For texts that need not be valid UTF-8 (exception messages may quote the
// bad bytes of a file): never comes back empty for a non-empty input.
wxString FromUtf8Lossy(const std::string& text);

std::filesystem::path ToFilePath(const wxString& path);

// Reads an environment variable holding a path. False when it is not set.
bool ReadPathVariable(const char* name, wxString& value);
