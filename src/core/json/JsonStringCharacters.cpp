#include "core/json/JsonStringCharacters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The value of the four hex digits at p, or false when one is not a digit.
bool HexValue(const char* p, unsigned& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        value = value * 16 + digit;
    }
    return true;
}

char* PutUtf8(char* out, unsigned cp)
{
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

#if defined(__SSE2__)
// A bit for each of the 16 characters at p that is a quote, a backslash or a
// control character.
unsigned SpecialMask(const char* p)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A byte is at most 0x1F exactly when max(byte, 0x1F) is 0x1F.
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, lastControl), lastControl);
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))),
        control);
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

bool IsSpecial(char c)
{
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

} // namespace

const char* FindSpecial(const char* p, const char* end)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
        if (const unsigned mask = SpecialMask(p))
            return p + __builtin_ctz(mask);
#endif
    for (; p < end; ++p)
        if (IsSpecial(*p))
            return p;
    return end;
}

// The inner layer of a save file escapes a quote every few dozen characters,
// where a call to memchr costs more than the search: the first bytes are
// searched here, the rest of a long run by memchr.
const char* FindBackslash(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    for (int i = 0; i < 8 && end - p >= 16; ++i, p += 16) {
        const int mask =
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), backslash));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    return static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
}

const char* CheckEscape(const char* at, const char* end)
{
    const std::ptrdiff_t left = end - at;
    if (left < 2)
        return nullptr;
    switch (at[1]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        return at + 2;
    case 'u': {
        unsigned cp = 0;
        if (left < 6 || !HexValue(at + 2, cp) || (cp >= 0xDC00 && cp <= 0xDFFF))
            return nullptr; // too short, not hex, or a low surrogate alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (left < 12 || at[6] != '\\' || at[7] != 'u' || !HexValue(at + 8, low) || low < 0xDC00 ||
                low > 0xDFFF)
                return nullptr;
            return at + 12;
        }
        return at + 6;
    }
    default:
        return nullptr;
    }
}

bool CheckEscapes(const char* first, const char* close)
{
    for (const char* at = first; at; at = FindBackslash(at, close))
        if (!(at = CheckEscape(at, close)))
            return false;
    return true;
}

// Each block of characters is looked at once, however many escapes it holds.
bool CheckStringCharacters(const char* begin, const char* close)
{
    const char* p = begin;
    const char* checked = begin; // the characters before this are checked
#if defined(__SSE2__)
    for (; close - p >= 16; p += 16) {
        for (unsigned mask = SpecialMask(p); mask != 0; mask &= mask - 1) {
            const char* at = p + __builtin_ctz(mask);
            if (at < checked)
                continue; // part of an escape already checked
            if (*at != '\\')
                return false;
            if (!(checked = CheckEscape(at, close)))
                return false;
        }
    }
#endif
    for (const char* at = std::max(p, checked); at < close;) {
        if (!IsSpecial(*at)) {
            ++at;
            continue;
        }
        if (*at != '\\')
            return false;
        if (!(at = CheckEscape(at, close)))
            return false;
    }
    return true;
}

char* Unescape(const char* in, const char* close, char* out)
{
    while (in < close) {
        const char* next = FindBackslash(in, close);
        if (!next)
            next = close;
        std::memmove(out, in, static_cast<std::size_t>(next - in));
        out += next - in;
        in = next;
        if (in == close)
            break;
        switch (in[1]) {
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'u': {
            unsigned cp = 0;
            HexValue(in + 2, cp);
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                unsigned low = 0;
                HexValue(in + 8, low);
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                in += 6;
            }
            out = PutUtf8(out, cp);
            in += 6;
            continue;
        }
        default: *out++ = in[1]; break; // '"', '\\' or '/'
        }
        in += 2;
    }
    return out;
}

std::string TakeResolved(std::string& owner, const char* begin, const char* close)
{
    owner.resize(static_cast<std::size_t>(Unescape(begin, close, owner.data()) - owner.data()));
    return std::move(owner);
}
