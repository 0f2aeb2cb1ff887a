#pragma once

#include <filesystem>
#include <string>

// Reads a whole file into memory. False when it cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);
