#include "document/FastJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING, "the padding must satisfy simdjson");

namespace {

using nlohmann::json;
namespace od = simdjson::ondemand;

// Thrown inside the builder to give the document back to the library.
struct GiveUp
{
};

// Strings at least this long get kJsonPadding bytes of spare capacity.
constexpr std::size_t kPaddedStringLength = 4096;
// Strings at least this long have their memory faulted in at once.
constexpr std::size_t kPrefaultLength = std::size_t(1) << 14;

bool IsJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// True when only JSON white space follows the first `used` characters.
bool OnlySpaceAfter(std::string_view token, std::size_t used)
{
    for (std::size_t i = used; i < token.size(); ++i)
        if (!IsJsonSpace(token[i]))
            return false;
    return true;
}

unsigned HexValue(const char* p)
{
    unsigned value = 0;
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
            throw GiveUp{};
        value = value * 16 + digit;
    }
    return value;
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

// The first quote, backslash or control character in [p, end), or end.
const char* FindSpecial(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A byte is at most 0x1F exactly when max(byte, 0x1F) is 0x1F.
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, lastControl), lastControl);
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), control);
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20)
            return p;
    }
    return end;
}

class Builder
{
public:
    Builder(const char* end, int maxDepth) : m_end(end), m_maxDepth(maxDepth) {}

    // `depth` counts the containers around the value, as the library's
    // parser callback does.
    json Value(od::value value, int depth)
    {
        if (depth > m_maxDepth)
            throw GiveUp{};
        od::json_type type;
        if (value.type().get(type))
            throw GiveUp{};
        switch (type) {
        case od::json_type::object:
            return Object(value, depth);
        case od::json_type::array:
            return Array(value, depth);
        case od::json_type::string: {
            od::raw_json_string raw;
            if (value.get_raw_json_string().get(raw))
                throw GiveUp{};
            return json(String(raw.raw()));
        }
        case od::json_type::number:
            return Number(value.raw_json_token());
        case od::json_type::boolean:
        case od::json_type::null:
            return Literal(value.raw_json_token());
        }
        throw GiveUp{};
    }

private:
    json Object(od::value value, int depth)
    {
        od::object object;
        if (value.get_object().get(object))
            throw GiveUp{};
        json result = json::object();
        auto& members = result.get_ref<json::object_t&>();
        for (auto member : object) {
            od::field field;
            if (std::move(member).get(field))
                throw GiveUp{};
            std::string key = String(field.key().raw());
            json element = Value(field.value(), depth + 1);
            // The last of duplicate names wins, as in the library's parser.
            members.insert_or_assign(members.end(), std::move(key), std::move(element));
        }
        return result;
    }

    json Array(od::value value, int depth)
    {
        od::array array;
        if (value.get_array().get(array))
            throw GiveUp{};
        json result = json::array();
        auto& elements = result.get_ref<json::array_t&>();
        for (auto element : array) {
            od::value item;
            if (std::move(element).get(item))
                throw GiveUp{};
            elements.push_back(Value(item, depth + 1));
        }
        return result;
    }

    // The characters between the quotes, with escapes resolved. `begin` is
    // the first character after the opening quote.
    std::string String(const char* begin) const
    {
        const char* at = FindSpecial(begin, m_end);
        if (at == m_end || static_cast<unsigned char>(*at) < 0x20)
            throw GiveUp{}; // raw control characters are not allowed in a JSON string
        std::string text;
        if (*at == '"') { // no escapes: the common case, one copy
            const std::size_t length = static_cast<std::size_t>(at - begin);
            if (length >= kPaddedStringLength)
                text.reserve(length + kJsonPadding);
            if (length >= kPrefaultLength)
                PrefaultForWriting(text.data(), length);
            text.assign(begin, length);
            return text;
        }

        // Find the closing quote first, to size the text once.
        const char* close = at;
        for (;;) {
            if (*close == '"')
                break;
            if (static_cast<unsigned char>(*close) < 0x20 || m_end - close < 2)
                throw GiveUp{};
            close = FindSpecial(close + 2, m_end); // the escaped character is never special here
            if (close == m_end)
                throw GiveUp{};
        }
        // Appended run by run into room reserved once: escapes only shrink
        // the text, and nothing is written twice.
        const std::size_t length = static_cast<std::size_t>(close - begin);
        text.reserve(length >= kPaddedStringLength ? length + kJsonPadding : length);
        if (length >= kPrefaultLength)
            PrefaultForWriting(text.data(), length);
        const char* in = begin;
        while (in < close) {
            const char* next = static_cast<const char*>(std::memchr(in, '\\', static_cast<std::size_t>(close - in)));
            if (!next)
                next = close;
            text.append(in, static_cast<std::size_t>(next - in));
            in = next;
            if (in == close)
                break;
            // A backslash right before the closing quote would have escaped it.
            switch (in[1]) {
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            case '/': text += '/'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': {
                if (close - in < 6)
                    throw GiveUp{};
                unsigned cp = HexValue(in + 2);
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    throw GiveUp{}; // a low surrogate alone
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (close - in < 12 || in[6] != '\\' || in[7] != 'u')
                        throw GiveUp{};
                    const unsigned low = HexValue(in + 8);
                    if (low < 0xDC00 || low > 0xDFFF)
                        throw GiveUp{};
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    in += 6;
                }
                char utf8[4];
                text.append(utf8, static_cast<std::size_t>(PutUtf8(utf8, cp) - utf8));
                in += 6;
                continue;
            }
            default:
                throw GiveUp{};
            }
            in += 2;
        }
        return text;
    }

    // Numbers as the library reads them: an integer without sign that fits
    // 64 bits is unsigned, one with a minus sign that fits is signed, every
    // other number is a double (and must be finite).
    static json Number(std::string_view token)
    {
        std::size_t used = 0;
        bool real = false;
        if (used < token.size() && token[used] == '-')
            ++used;
        if (used >= token.size())
            throw GiveUp{};
        if (token[used] == '0') {
            ++used;
        } else if (token[used] >= '1' && token[used] <= '9') {
            while (used < token.size() && token[used] >= '0' && token[used] <= '9')
                ++used;
        } else {
            throw GiveUp{};
        }
        if (used < token.size() && token[used] == '.') {
            real = true;
            ++used;
            const std::size_t digits = used;
            while (used < token.size() && token[used] >= '0' && token[used] <= '9')
                ++used;
            if (used == digits)
                throw GiveUp{};
        }
        if (used < token.size() && (token[used] == 'e' || token[used] == 'E')) {
            real = true;
            ++used;
            if (used < token.size() && (token[used] == '+' || token[used] == '-'))
                ++used;
            const std::size_t digits = used;
            while (used < token.size() && token[used] >= '0' && token[used] <= '9')
                ++used;
            if (used == digits)
                throw GiveUp{};
        }
        if (!OnlySpaceAfter(token, used))
            throw GiveUp{};

        const char* first = token.data();
        const char* last = token.data() + used;
        if (!real) {
            if (*first == '-') {
                std::int64_t value = 0;
                const auto result = std::from_chars(first, last, value);
                if (result.ec == std::errc() && result.ptr == last)
                    return json(static_cast<json::number_integer_t>(value));
            } else {
                std::uint64_t value = 0;
                const auto result = std::from_chars(first, last, value);
                if (result.ec == std::errc() && result.ptr == last)
                    return json(static_cast<json::number_unsigned_t>(value));
            }
        }
        double value = 0;
        const auto result = std::from_chars(first, last, value);
        if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
            throw GiveUp{};
        return json(value);
    }

    static json Literal(std::string_view token)
    {
        for (const char* word : {"true", "false", "null"}) {
            const std::size_t length = std::strlen(word);
            if (token.size() >= length && token.compare(0, length, word) == 0 && OnlySpaceAfter(token, length)) {
                if (word[0] == 'n')
                    return json(nullptr);
                return json(word[0] == 't');
            }
        }
        throw GiveUp{};
    }

    const char* m_end;
    int m_maxDepth;
};

} // namespace

void PrefaultForWriting(char* data, std::size_t size)
{
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it, which is harmless
#endif
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

std::optional<nlohmann::json> ParseJsonFast(const std::string& text, int maxDepth)
{
    const char* data = text.data();
    std::size_t capacity = text.capacity();
    std::unique_ptr<simdjson::padded_string> copy;
    if (capacity < text.size() + simdjson::SIMDJSON_PADDING) {
        copy = std::make_unique<simdjson::padded_string>(text.data(), text.size());
        data = copy->data();
        capacity = text.size() + simdjson::SIMDJSON_PADDING;
    }
    try {
        od::parser parser;
        od::document document;
        if (parser.iterate(data, text.size(), capacity).get(document))
            return std::nullopt;
        // Only objects and arrays at the top: the library decides the rest.
        od::json_type type;
        if (document.type().get(type) || (type != od::json_type::object && type != od::json_type::array))
            return std::nullopt;
        od::value root;
        if (document.get_value().get(root))
            return std::nullopt;
        Builder builder(data + text.size(), maxDepth);
        json result = builder.Value(root, 0);
        // Anything after the top value is an error the library reports.
        const char* rest = nullptr;
        if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
            return std::nullopt;
        return result;
    } catch (const GiveUp&) {
        return std::nullopt;
    }
}
