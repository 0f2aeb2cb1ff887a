/*
 * Base64 with '=' padding. Encoding turns each 3 bytes into four 6-bit indices into
 * Base64Alphabet. Decoding uses a table built once at static initialisation, takes only text whose
 * length is a multiple of four, and refuses padding whose unused bits are not zero.
 */
#include "core/picture/Base64.h"

std::string EncodeBase64(const std::uint8_t* data, std::uint32_t length)
{
    std::string out;
    // Room for four characters per started group: 5 bytes give (7 / 3) * 4 = 8.
    out.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);

    std::uint32_t i = 0;
    // Written as length - i so that i + 3 cannot overflow near the top of the uint32 range.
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
        // One leftover byte gives two '=', two leftover bytes give one.
        out += rest == 2 ? Base64Alphabet[(b1 & 0x0F) << 2] : '=';
        out += '=';
    }
    return out;
}

namespace {
// 6-bit value of each alphabet character, -1 for every other byte.
struct DecodeTable
{
    std::int8_t value[256];
    DecodeTable()
    {
        for (auto& v : value)
            v = -1;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(Base64Alphabet[i])] = static_cast<std::int8_t>(i);
    }
};
const DecodeTable kDecodeTable;

int SixBits(char c)
{
    return kDecodeTable.value[static_cast<unsigned char>(c)];
}
} // namespace

std::optional<std::string> DecodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Padding is accepted only in the last group; an '=' anywhere else looks up as -1 and is
        // refused.
        const bool last = i + 4 == text.size();
        const int a = SixBits(text[i]), b = SixBits(text[i + 1]);
        if (a < 0 || b < 0)
            return std::nullopt;
        out += static_cast<char>((a << 2) | (b >> 4));
        if (last && text[i + 2] == '=') {
            // One byte in the group: "xx==", and the low 4 bits of b unused.
            if (text[i + 3] != '=' || (b & 0x0F) != 0)
                return std::nullopt;
            break;
        }
        const int c = SixBits(text[i + 2]);
        if (c < 0)
            return std::nullopt;
        out += static_cast<char>(((b & 0x0F) << 4) | (c >> 2));
        if (last && text[i + 3] == '=') {
            // Two bytes in the group: "xxx=", and the low 2 bits of c unused.
            if ((c & 0x03) != 0)
                return std::nullopt;
            break;
        }
        const int d = SixBits(text[i + 3]);
        if (d < 0)
            return std::nullopt;
        out += static_cast<char>(((c & 0x03) << 6) | d);
    }
    // Empty text decodes to an empty string.
    return out;
}
