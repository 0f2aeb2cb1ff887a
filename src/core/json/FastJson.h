#pragma once

// A fast front end for the JSON library: parses with simdjson and builds the
// same nlohmann::json value the library's own parser would. It decides only
// documents it can prove equal; for anything else (every error included) it
// returns nothing, and the caller parses with the library, which then gives
// the library's own result or error text.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Bytes a buffer needs beyond its text so that it can be parsed where it lies.
// A std::string whose capacity leaves this much room is parsed without a copy;
// long strings in a parsed document are given this room, so that JSON text
// kept inside a string (the inner layer of a save file) is parsed in place.
inline constexpr std::size_t kJsonPadding = 64;

// The value of the text, or nothing when the fast path cannot decide. Values
// nested more than maxDepth levels below the top are left to the library.
// Never decides a text that holds a NUL byte.
std::optional<nlohmann::json> ParseJsonFast(const std::string& text, int maxDepth);

// The same, but the text's buffer may become the value of the one string
// that fills more than half of it (the inner layer of a save file), which
// saves a copy of that string. When a value is returned, `text` may be left
// empty; when nothing is returned, it is left exactly as it was.
std::optional<nlohmann::json> ParseJsonFast(std::string&& text, int maxDepth);

// Where a parse leaves string values in the text rather than copying them:
// the member `member` of each object that is a member of the top object's
// member `container` (in a save file's inner layer: dictionary, record,
// base64ThumbnailImage). Each such string of at least `minimumLength`
// characters and without escapes becomes what make(offset, size) returns for
// its characters' place in the text; any other is copied as usual.
struct StringSlices
{
    std::string_view container;
    std::string_view member;
    std::size_t minimumLength = 0;
    std::function<nlohmann::json(std::size_t offset, std::size_t size)> make;
};

// The same as the first, with the strings `slices` names made by it.
std::optional<nlohmann::json> ParseJsonFast(const std::string& text, int maxDepth, const StringSlices& slices);
