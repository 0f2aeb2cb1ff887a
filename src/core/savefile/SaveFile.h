#pragma once

// The two-layer costume.sav format: checking and decoding what was read.
// Nothing here touches the window; callers decide how to show a refusal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/savefile/CostumeSaveData.h"

inline constexpr const char* kIncorrectDataFormat = "Incorrect Data Format";
inline constexpr const char* kNotCostumeData = "Not Costume Data";

// Deeper documents are refused while parsing: copying and printing a JSON value
// recurse, and a hostile file nested a hundred thousand levels would crash them.
inline constexpr int kMaxJsonDepth = 512;

// Parses one JSON text (no comments) that must be a single value and nothing
// else. Throws the JSON library's parse_error, or std::runtime_error when the
// text holds a NUL byte or the nesting is deeper than kMaxJsonDepth.
nlohmann::json ParseJsonText(const std::string& text);
// The same for a text that is no longer needed: its buffer may be reused for
// the value, and it is left unspecified.
nlohmann::json ParseJsonText(std::string&& text);

// Why the outer document is not costume data, or nothing when it is accepted.
std::optional<std::string> FindRefusal(const nlohmann::json& outer);

// Decodes an accepted outer document completely. Throws on any fault in the
// inner layer, so a caller never sees a half-decoded document.
CostumeSaveData DecodeCostumeSaveData(const nlohmann::json& outer);
// The same, taking the outer document apart on the way, so that its text is
// freed as soon as the inner layer is parsed: what loading a file uses.
CostumeSaveData DecodeCostumeSaveData(nlohmann::json&& outer);

// The whole text of the file for a document: one line of compact JSON,
// members in key order, no byte-order mark and no trailing newline. Throws the
// JSON library's type error for a string that is not valid UTF-8.
std::string SerialiseSaveFile(const CostumeSaveData& data);

// SerialiseSaveFile(BuildSaveData(data, listedKeys)), the same bytes and the
// same exceptions, without the copy: each record is printed where it is.
std::string SerialiseSaveFileInListOrder(const CostumeSaveData& data, const std::vector<std::string>& listedKeys);

// saveFileVersion as the game's files hold it: integers keep their low 32 bits,
// reals are truncated toward zero, true/false are 1/0; other types throw.
std::uint32_t SaveFileVersionFrom(const nlohmann::json& value);

// The names of the slots in the order the dictionary holds them (byte order).
std::vector<std::string> SlotNames(const nlohmann::json& dictionary);

// The fixed part of the default save path, below the profile folder. The game
// writes it with backslashes; elsewhere each becomes the given separator.
std::string DefaultSaveFileSuffix(char separator);
