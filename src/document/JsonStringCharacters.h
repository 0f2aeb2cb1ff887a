#pragma once

// The characters between the quotes of a JSON string: finding the ones that
// matter, checking escapes as the JSON library reads them, and resolving
// them. Shared by the JSON front end's paths; none of it allocates.

#include <cstddef>

// The first quote, backslash or control character in [p, end), or end.
const char* FindSpecial(const char* p, const char* end);

// The first backslash in [p, end), or nullptr.
const char* FindBackslash(const char* p, const char* end);

// Checks the escape at `at` (a backslash) against `end`, where the string's
// characters stop. Returns what follows the escape, or nullptr for an escape
// the library refuses (an unknown letter, bad hex digits, a surrogate that is
// not one half of a pair).
const char* CheckEscape(const char* at, const char* end);

// Checks every escape from the backslash at `first` (nullptr: none) up to
// `close`: false when one is refused.
bool CheckEscapes(const char* first, const char* close);

// Checks the characters of a string that runs to `close`: true when it holds
// no quote and no control character and every escape is one the library
// reads. Sets `escaped` when it holds any escape.
bool CheckStringCharacters(const char* begin, const char* close, bool& escaped);

// Resolves the escapes of characters that have been checked, writing the
// text they stand for to `out`, and returns the end of what was written. The
// text is never longer than the characters and never gets ahead of them, so
// `out` may be the same buffer, further to the front.
char* Unescape(const char* in, const char* close, char* out);
