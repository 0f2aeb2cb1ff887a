#pragma once

// The outer layer of a save file exactly as the game and the editor write it:
// the costume key and one string that fills nearly the whole text. Taken
// apart directly, with one check of the string's characters (and UTF-8
// checked on a second thread meanwhile), instead of simdjson's pass over the
// whole text and then the string's own check.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The value of `text`, a text given to the parse, when it has that shape and
// the JSON library would read it; nothing for anything else (another shape, a
// quote or control character in the string, a bad escape, invalid UTF-8),
// which is left to the general parse. The string is resolved where it lies
// and the text's buffer becomes its value. When nothing is returned, the text
// is left as it was.
std::optional<nlohmann::json> ParseSaveFileOuter(std::string& text);
