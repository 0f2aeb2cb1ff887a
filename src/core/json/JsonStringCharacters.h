#pragma once

// The characters between the quotes of a JSON string: finding the ones that
// matter, checking escapes as the JSON library reads them, and resolving
// them. Shared by the JSON front end's paths; none of it allocates.

#include <cstddef>
#include <string>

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
// reads.
bool CheckStringCharacters(const char* begin, const char* close);

// Resolves the escapes of characters that have been checked, writing the
// text they stand for to `out`, and returns the end of what was written. The
// text is never longer than the characters and never gets ahead of them, so
// `out` may be the same buffer, further to the front.
char* Unescape(const char* in, const char* close, char* out);

// Resolves checked characters [begin, close) to the front of `owner`'s own
// buffer (they may lie in it, or in a copy of it) and hands that buffer over
// as the string they stand for, which saves copying a string that fills a
// whole text. `owner` is left empty.
std::string TakeResolved(std::string& owner, const char* begin, const char* close);
