#include "document/FastJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <string_view>

#include <simdjson.h>

#include "document/BackgroundStringBuilder.h"
#include "document/Prefault.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
// String values at least this long are made on a second thread (thumbnails
// of a save file are about 90 KB).
constexpr std::size_t kBackgroundLength = std::size_t(1) << 14;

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

// The first quote, backslash or control character in [p, end), or end.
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

// The first backslash in [p, end), or nullptr. The inner layer of a save
// file escapes a quote every few dozen characters, where a call to memchr
// costs more than the search: the first bytes are searched here, the rest of
// a long run by memchr.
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

// Checks the escape at `at` (a backslash) and returns what follows it.
// Gives up on any the library refuses.
const char* CheckEscape(const char* at, const char* end)
{
    const std::ptrdiff_t left = end - at;
    if (left < 2)
        throw GiveUp{};
    switch (at[1]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        return at + 2;
    case 'u': {
        if (left < 6)
            throw GiveUp{};
        const unsigned cp = HexValue(at + 2);
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            throw GiveUp{}; // a low surrogate alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (left < 12 || at[6] != '\\' || at[7] != 'u')
                throw GiveUp{};
            const unsigned low = HexValue(at + 8);
            if (low < 0xDC00 || low > 0xDFFF)
                throw GiveUp{};
            return at + 12;
        }
        return at + 6;
    }
    default:
        throw GiveUp{};
    }
}

// Checks every escape from the first backslash up to the closing quote.
void CheckEscapes(const char* at, const char* close)
{
    while (at) {
        at = CheckEscape(at, close);
        at = FindBackslash(at, close);
    }
}

// Checks the characters of a string that runs to `close`: true when it holds
// no quote and no control character, with every escape one the library reads
// (GiveUp otherwise). Each block of characters is looked at once, however
// many escapes it holds.
bool CheckStringCharacters(const char* begin, const char* close, bool& escaped)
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
            escaped = true;
            checked = CheckEscape(at, close);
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
        escaped = true;
        at = CheckEscape(at, close);
    }
    return true;
}

// Resolves the escapes of string characters that ScanString has accepted, so
// it cannot fail. `out` may be the start of the same buffer: it never gets
// ahead of `in`, because every escape is longer than what it stands for.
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
            unsigned cp = HexValue(in + 2);
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (HexValue(in + 8) - 0xDC00);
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

// Makes a long string value on the builder's second thread: copies its
// characters into fresh memory with room for the padding, then checks and
// resolves escapes in the copy, which is still in the cache.
bool MakeLongString(const char* begin, std::size_t length, std::string& out)
{
    out.reserve(length + kJsonPadding);
    PrefaultForWriting(out.data(), length);
    out.assign(begin, length);
    const char* backslash = FindBackslash(out.data(), out.data() + length);
    if (!backslash)
        return true;
    const std::size_t at = static_cast<std::size_t>(backslash - out.data());
    try {
        CheckEscapes(begin + at, begin + length);
    } catch (const GiveUp&) {
        return false;
    }
    out.resize(static_cast<std::size_t>(Unescape(begin + at, begin + length, out.data() + at) - out.data()));
    return true;
}

class Builder
{
public:
    // `donor`, when given, is the text being parsed (or its owner, when the
    // parse runs on a padded copy): its buffer may become the value of the
    // one string that fills more than half of it.
    Builder(const char* begin, const char* end, int maxDepth, std::string* donor)
        : m_begin(begin), m_end(end), m_maxDepth(maxDepth), m_donor(donor)
    {
    }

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
            const std::string_view token = value.raw_json_token();
            od::raw_json_string raw;
            if (value.get_raw_json_string().get(raw) || raw.raw() != token.data() + 1)
                throw GiveUp{};
            return StringValue(raw.raw(), ClosingQuote(token));
        }
        case od::json_type::number:
            return Number(value.raw_json_token());
        case od::json_type::boolean:
        case od::json_type::null:
            return Literal(value.raw_json_token());
        }
        throw GiveUp{};
    }

    // Once the whole text has parsed: gives the long strings their copies,
    // then resolves the kept string into the donor's own buffer and hands
    // that buffer to its value. Done only now, so that a parse that gives up
    // leaves the text whole for the library.
    void Finish()
    {
        if (!m_strings.Deliver())
            throw GiveUp{};
        if (!m_slot)
            return;
        char* end = Unescape(m_keptBegin, m_keptClose, m_donor->data());
        m_donor->resize(static_cast<std::size_t>(end - m_donor->data()));
        *m_slot = std::move(*m_donor);
        m_slot = nullptr;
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
            const std::size_t before = members.size();
            const auto at = members.emplace_hint(members.end(), std::move(key), nullptr);
            if (members.size() == before && (m_slot || m_strings.Waiting()))
                Drop(at->second);
            at->second = std::move(element);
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

    // A value that a later duplicate name replaces: none of the strings in it
    // waits for its text any more.
    void Drop(const json& value)
    {
        if (value.is_string()) {
            const auto* text = value.get_ptr<const json::string_t*>();
            if (text == m_slot)
                m_slot = nullptr;
            m_strings.Drop(text);
        } else if (value.is_structured()) {
            for (const json& element : value)
                Drop(element);
        }
    }

    // A string value's token runs from its opening quote to the next
    // structural character: its last character but white space is the
    // closing quote. (simdjson's first stage has already refused raw control
    // characters inside strings, and found where each string ends.)
    static const char* ClosingQuote(std::string_view token)
    {
        std::size_t last = token.size();
        while (last > 1 && IsJsonSpace(token[last - 1]))
            --last;
        if (last < 2 || token[0] != '"' || token[last - 1] != '"')
            throw GiveUp{};
        return token.data() + last - 1;
    }

    json StringValue(const char* begin, const char* close)
    {
        const std::size_t length = static_cast<std::size_t>(close - begin);
        // At most one string can fill more than half the text. Its value is
        // kept empty for now; the donor's buffer becomes its value once the
        // whole text has parsed, which saves copying the inner layer of a
        // save file.
        if (m_donor && !m_slot && length > static_cast<std::size_t>(m_end - m_begin) / 2) {
            if (const char* backslash = FindBackslash(begin, close))
                CheckEscapes(backslash, close);
            json value(json::value_t::string);
            m_slot = value.get_ptr<json::string_t*>();
            m_keptBegin = begin;
            m_keptClose = close;
            return value;
        }
        if (length >= kBackgroundLength) {
            json value(json::value_t::string);
            m_strings.Build(value.get_ptr<json::string_t*>(), begin, length);
            return value;
        }
        const char* backslash = FindBackslash(begin, close);
        if (backslash)
            CheckEscapes(backslash, close);
        return json(Copy(begin, close, backslash != nullptr));
    }

    std::string String(const char* begin) const
    {
        bool escaped = false;
        const char* close = ScanString(begin, escaped);
        return Copy(begin, close, escaped);
    }

    // Checks the characters from `begin` (just after the opening quote) and
    // returns the closing quote. Gives up on anything the library refuses
    // or reads differently.
    const char* ScanString(const char* begin, bool& escaped) const
    {
        const char* at = FindSpecial(begin, m_end);
        for (;;) {
            if (at == m_end || static_cast<unsigned char>(*at) < 0x20)
                throw GiveUp{}; // unterminated, or a raw control character
            if (*at == '"')
                return at;
            escaped = true;
            at = CheckEscape(at, m_end);
            at = FindSpecial(at, m_end);
        }
    }

    static std::string Copy(const char* begin, const char* close, bool escaped)
    {
        const std::size_t length = static_cast<std::size_t>(close - begin);
        std::string text;
        if (length >= kPaddedStringLength)
            text.reserve(length + kJsonPadding);
        if (length >= kPrefaultLength)
            PrefaultForWriting(text.data(), length);
        if (!escaped) { // the common case: one copy
            text.assign(begin, length);
            return text;
        }
        text.resize(length); // escapes only shrink the text
        text.resize(static_cast<std::size_t>(Unescape(begin, close, text.data()) - text.data()));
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

    const char* m_begin;
    const char* m_end;
    int m_maxDepth;
    std::string* m_donor;
    // The string that will take the donor's buffer, and its characters.
    json::string_t* m_slot = nullptr;
    const char* m_keptBegin = nullptr;
    const char* m_keptClose = nullptr;
    // Declared last, so that it stops its thread before anything else goes.
    BackgroundStringBuilder m_strings{&MakeLongString};
};

} // namespace

namespace {

// The outer layer of a save file exactly as the game and the editor write
// it: the costume key and one string that fills nearly the whole text.
constexpr std::string_view kSaveOuterOpening = R"({"keys":["costume"],"values":[")";
constexpr std::string_view kSaveOuterEnding = R"("]})";

// Takes that outer layer apart directly: one check of the string's
// characters, instead of simdjson's pass over the whole text and then the
// string's own check. Anything else (another shape, a quote or control
// character in the string, a bad escape, invalid UTF-8) is left to the
// general parse.
std::optional<json> ParseSaveFileOuter(const std::string& text, std::string* donor)
{
    if (text.size() < kSaveOuterOpening.size() + kSaveOuterEnding.size() ||
        text.compare(0, kSaveOuterOpening.size(), kSaveOuterOpening) != 0 ||
        text.compare(text.size() - kSaveOuterEnding.size(), kSaveOuterEnding.size(), kSaveOuterEnding) != 0)
        return std::nullopt;
    const char* begin = text.data() + kSaveOuterOpening.size();
    const char* close = text.data() + text.size() - kSaveOuterEnding.size();
    const std::size_t length = static_cast<std::size_t>(close - begin);
    // UTF-8 is checked on a second thread meanwhile: both checks only read,
    // and each takes as long as reading the whole text from memory.
    std::future<bool> utf8;
    try {
        utf8 = std::async(std::launch::async, [begin, length] { return simdjson::validate_utf8(begin, length); });
    } catch (const std::system_error&) {
        utf8 = std::async(std::launch::deferred, [begin, length] { return simdjson::validate_utf8(begin, length); });
    }
    bool escaped = false;
    bool plain = false;
    try {
        // A quote would end the string early; a control character is refused.
        plain = CheckStringCharacters(begin, close, escaped);
    } catch (const GiveUp&) {
    }
    if (!utf8.get() || !plain)
        return std::nullopt;

    std::string value;
    if (donor) { // resolved where it lies, and the text's buffer becomes the value
        donor->resize(static_cast<std::size_t>(Unescape(begin, close, donor->data()) - donor->data()));
        value = std::move(*donor);
    } else {
        value.reserve(length + kJsonPadding);
        PrefaultForWriting(value.data(), length);
        value.resize(length);
        value.resize(static_cast<std::size_t>((escaped ? Unescape(begin, close, value.data())
                                                       : std::copy(begin, close, value.data())) -
                                              value.data()));
    }
    json result = json::object();
    result["keys"] = json::array({"costume"});
    result["values"] = json::array({std::move(value)});
    return result;
}

std::optional<json> Parse(const std::string& text, int maxDepth, std::string* donor)
{
    if (auto outer = ParseSaveFileOuter(text, donor))
        return outer;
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
        Builder builder(data, data + text.size(), maxDepth, donor);
        json result = builder.Value(root, 0);
        // Anything after the top value is an error the library reports.
        const char* rest = nullptr;
        if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
            return std::nullopt;
        builder.Finish();
        return result;
    } catch (const GiveUp&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<nlohmann::json> ParseJsonFast(const std::string& text, int maxDepth)
{
    return Parse(text, maxDepth, nullptr);
}

std::optional<nlohmann::json> ParseJsonFast(std::string&& text, int maxDepth)
{
    return Parse(text, maxDepth, &text);
}
