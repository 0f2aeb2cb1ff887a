#pragma once

// The characters a costume code is written in: the 58 letters and digits
// left when 0, O, I and l (which people mistake for one another) are taken
// out. Letters and digits are the one set that chat services, markdown and
// mail leave alone, and a word of them is selected whole by a double click.
//
// Bytes go in blocks of 8 (one 64-bit number) to 11 characters; the last,
// shorter block takes as few characters as it needs. Working in blocks
// keeps the cost linear in the length, where one big number would not.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kCodeAlphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Whether the character is one of the alphabet's.
bool IsCodeCharacter(char c);

// How many characters `bytes` bytes take.
std::size_t CodeCharactersFor(std::size_t bytes);

std::string EncodeCodeAlphabet(std::string_view bytes);

// The inverse of EncodeCodeAlphabet. Nothing when a character is not the
// alphabet's, the count of characters cannot end a text of whole bytes, or a
// block holds a number too large for its bytes.
std::optional<std::string> DecodeCodeAlphabet(std::string_view text);
