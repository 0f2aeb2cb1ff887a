#pragma once

// Names and labels of slots. A slot's name is its key in the dictionary and is
// data; the label is what a list shows of it and is only for people.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Add and Transfer stop once the main list holds this many slots.
inline constexpr std::size_t kSlotLimit = 999;

// Moves the shared counter on and returns "<prefix>%03u" of its new value,
// skipping every number whose name already names a member of the dictionary,
// so that a new slot never replaces a record.
std::string NextFreeSlotName(const char* prefix, std::uint32_t& counter, const nlohmann::json& dictionary);

// A readable one-line label for a slot name: control characters shown as
// \xNN escapes, cut after kSlotLabelLength code points with an ellipsis.
inline constexpr std::size_t kSlotLabelLength = 200;
std::string SlotLabel(const std::string& name);

// The length of the UTF-8 sequence that starts with this byte; 1 for a stray byte.
std::size_t Utf8SequenceLength(unsigned char lead);

// Cuts a text to at most maxBytes without splitting a UTF-8 character.
std::string CutAtCharacter(const std::string& text, std::size_t maxBytes);

// Cuts a text that quotes outside data (an error message, say) to a length
// that a message box can lay out, on a UTF-8 character boundary.
inline constexpr std::size_t kMessageLength = 1000;
std::string CutForDisplay(const std::string& text, std::size_t maxBytes = kMessageLength);
