#pragma once

#include <string>

// The environment variable `name` in UTF-8 (on Windows read as UTF-16, so a
// user folder with any name comes through); false when it is not set.
bool ReadEnvironmentVariable(const char* name, std::string& value);
