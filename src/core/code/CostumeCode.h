#pragma once

// Costume codes: one or several costume records as a line of text that
// survives chat, markdown and mail, for sharing a costume where a picture
// would lose its texts.
//
// A code is "VCC" (Velda Costume Code), its format version, "-", then the
// alphabet of CodeAlphabet.h over: a byte of flags (1: made without
// pictures), the length of the packed records (a little-endian base-128
// number), the records as compact JSON (an array)
// deflated with a preset dictionary, and a CRC-32 of all that came before,
// "VCC1" included. A code cut or changed on the way is refused with the
// reason, never read in part. Reading skips white space, the invisible
// characters some services put into long words, and mail's "> " quoting, so a
// code wrapped over lines reads as it was written; text before the code and
// after its last character is ignored.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/savefile/CostumeSaveData.h"

inline constexpr const char* kCostumeCodePrefix = "VCC";
inline constexpr unsigned kCostumeCodeVersion = 1;

// Bounds on a code from outside: the text given (white space included), and
// the packed records once unpacked. 64 MiB of records is what the costume
// pictures allow for their texts; a code of that many is some 30 million
// characters.
inline constexpr std::size_t kMaxCostumeCodeTextBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kMaxCostumeCodeRecordBytes = 64u * 1024 * 1024;

// The code for the records named `keys` of `data`, in that order. Without the
// picture, each record goes without its base64ThumbnailImage member. Throws
// for a key `data` does not hold, a record the JSON library cannot write, or
// records past the bound a reader keeps (kMaxCostumeCodeRecordBytes).
std::string MakeCostumeCode(const CostumeSaveData& data, const std::vector<std::string>& keys, bool withPicture);

// The same for records that stand on their own (no thumbnail markers).
std::string MakeCostumeCode(const std::vector<nlohmann::json>& records, bool withPicture);

// Reads the code in `text`: the records it carries, each ready to become a
// slot (its characterKind rule applied; in a code made without pictures, one
// without a thumbnail member given the placeholder's). False with `why`, a sentence to show, when the text
// holds no code or a code that is cut, changed, of another version or not
// sound; `records` is then untouched. Never throws for any text.
bool ReadCostumeCode(std::string_view text, std::vector<nlohmann::json>& records, std::string& why);
