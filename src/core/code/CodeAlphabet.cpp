/*
 * Converts bytes to text in the costume code alphabet and back. Each block of eight bytes is
 * treated as one big-endian 64-bit number written in base 58. A full block takes 11 characters,
 * and a shorter last block takes the count listed in kCharactersForBytes. The decoder can
 * therefore tell the last block's byte count from the text length modulo 11 alone. Values() builds
 * once a table from each byte to its digit, with -1 for bytes outside the alphabet, and both
 * IsCodeCharacter and the decoder use it.
 */
#include "core/code/CodeAlphabet.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint64_t kBase = 58;
constexpr std::size_t kBlockBytes = 8;
constexpr std::size_t kBlockCharacters = 11;
// Characters for a block of 0 to 8 bytes: the fewest n with 58^n >= 256^bytes.
constexpr std::array<std::size_t, kBlockBytes + 1> kCharactersForBytes = {0, 2, 3, 5, 6, 7, 9, 10, 11};

// Entries are filled from kCodeAlphabet up to its terminating zero, so character i gets digit i
// and every other byte keeps -1.
std::array<signed char, 256> MakeValues()
{
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; kCodeAlphabet[i]; ++i)
        values[static_cast<unsigned char>(kCodeAlphabet[i])] = static_cast<signed char>(i);
    return values;
}

const std::array<signed char, 256>& Values()
{
    // A function-local static is built once, on first use, and C++11 makes that initialisation
    // thread-safe.
    static const std::array<signed char, 256> values = MakeValues();
    return values;
}

// The bytes a last block of `characters` characters stands for; nothing for a count no block has.
std::optional<std::size_t> BytesForCharacters(std::size_t characters)
{
    // The listed counts are distinct, so at most one matches. Remainders 1, 4 and 8 match none, so
    // such lengths are rejected. Remainder 0 matches 0 bytes, meaning the text is whole blocks
    // only.
    for (std::size_t bytes = 0; bytes <= kBlockBytes; ++bytes)
        if (kCharactersForBytes[bytes] == characters)
            return bytes;
    return std::nullopt;
}

} // namespace

bool IsCodeCharacter(char c)
{
    return Values()[static_cast<unsigned char>(c)] >= 0;
}

std::size_t CodeCharactersFor(std::size_t bytes)
{
    // Example: 20 bytes are two full blocks (22 characters) plus 4 bytes (6 characters), giving
    // 28.
    return bytes / kBlockBytes * kBlockCharacters + kCharactersForBytes[bytes % kBlockBytes];
}

std::string EncodeCodeAlphabet(std::string_view bytes)
{
    std::string text;
    text.reserve(CodeCharactersFor(bytes.size()));
    for (std::size_t at = 0; at < bytes.size(); at += kBlockBytes) {
        const std::size_t size = bytes.size() - at < kBlockBytes ? bytes.size() - at : kBlockBytes;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        const std::size_t characters = kCharactersForBytes[size];
        char digits[kBlockCharacters];
        // Digits are written from the last position back, so the most significant comes first. The
        // value always fits, because 58^n >= 256^bytes.
        for (std::size_t i = characters; i-- > 0;) {
            digits[i] = kCodeAlphabet[value % kBase];
            value /= kBase;
        }
        text.append(digits, characters);
    }
    return text;
}

std::optional<std::string> DecodeCodeAlphabet(std::string_view text)
{
    const std::optional<std::size_t> lastBytes = BytesForCharacters(text.size() % kBlockCharacters);
    if (!lastBytes)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / kBlockCharacters * kBlockBytes + *lastBytes);
    const auto& values = Values();
    for (std::size_t at = 0; at < text.size(); at += kBlockCharacters) {
        const std::size_t characters = text.size() - at < kBlockCharacters ? text.size() - at : kBlockCharacters;
        // Only the last block can be shorter than 11 characters, and its length is text.size() %
        // 11, whose byte count lastBytes already holds.
        const std::size_t size = characters == kBlockCharacters ? kBlockBytes : *lastBytes;
        // 58^11 is above 2^64: the sum is checked as it grows.
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < characters; ++i) {
            const int digit = values[static_cast<unsigned char>(text[at + i])];
            // value * 58 + digit exceeds UINT64_MAX exactly when value > (UINT64_MAX - digit) /
            // 58, so the test comes before the multiply.
            if (digit < 0 || value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / kBase)
                return std::nullopt;
            value = value * kBase + static_cast<std::uint64_t>(digit);
        }
        // Example: a 2-character block stands for one byte but can hold up to 58^2 - 1 = 3363, so
        // any value of 256 or more is rejected rather than cut.
        if (size < kBlockBytes && value >> (8 * size) != 0)
            return std::nullopt;
        for (std::size_t i = size; i-- > 0;)
            bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
    return bytes;
}
