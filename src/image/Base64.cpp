/*
 * Encodes bytes as standard Base64: each three bytes become four alphabet characters, and a one-
 * or two-byte tail is padded with '='.
 */
#include "image/Base64.h"

std::string EncodeBase64(const std::uint8_t* data, std::uint32_t length)
{
    std::string out;
    out.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);

    std::uint32_t i = 0;
    // Written as length - i so the test cannot overflow the way i + 3 could.
    for (; length - i >= 3; i += 3) {
        const std::uint8_t b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
        out += Base64Alphabet[b0 >> 2];
        out += Base64Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        out += Base64Alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)];
        out += Base64Alphabet[b2 & 0x3F];
    }

    const std::uint32_t rest = length - i;
    if (rest > 0) {
        const std::uint8_t b0 = data[i];
        const std::uint8_t b1 = rest == 2 ? data[i + 1] : 0;
        out += Base64Alphabet[b0 >> 2];
        out += Base64Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        // Two tail bytes give three characters and one '='; one tail byte gives two characters and
        // '=='.
        out += rest == 2 ? Base64Alphabet[(b1 & 0x0F) << 2] : '=';
        out += '=';
    }
    return out;
}
