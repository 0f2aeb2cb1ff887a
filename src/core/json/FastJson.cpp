#include "core/json/FastJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include <simdjson.h>

#include "core/files/FileBytes.h"
#include "core/files/Prefault.h"
#include "core/json/JsonStringCharacters.h"

static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING, "the padding must satisfy simdjson");
static_assert(kReadSpareBytes >= kJsonPadding, "a file's text must be parsed where it was read");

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

// Where a value lies, as far as StringSlices cares.
enum class Place
{
    Other,
    Top,       // the top object
    Container, // the member of the top object that holds the objects
    Holder,    // one of those objects
    Slice,     // the member of one of them that may be left in the text
};

class Builder
{
public:
    // `donor`, when given, is the text being parsed (or its owner, when the
    // parse runs on a padded copy): its buffer may become the value of the
    // one string that fills more than half of it.
    Builder(const char* begin, const char* end, int maxDepth, std::string* donor, const StringSlices* slices)
        : m_begin(begin), m_end(end), m_maxDepth(maxDepth), m_donor(donor), m_slices(slices)
    {
    }

    // `depth` counts the containers around the value, as the library's
    // parser callback does.
    json Value(od::value value, int depth, Place place)
    {
        if (depth > m_maxDepth)
            throw GiveUp{};
        od::json_type type;
        if (value.type().get(type))
            throw GiveUp{};
        switch (type) {
        case od::json_type::object:
            return Object(value, depth, place);
        case od::json_type::array:
            return Array(value, depth);
        case od::json_type::string: {
            const std::string_view token = value.raw_json_token();
            od::raw_json_string raw;
            if (value.get_raw_json_string().get(raw) || raw.raw() != token.data() + 1)
                throw GiveUp{};
            return StringValue(raw.raw(), ClosingQuote(token), place);
        }
        case od::json_type::number:
            return Number(value.raw_json_token());
        case od::json_type::boolean:
        case od::json_type::null:
            return Literal(value.raw_json_token());
        }
        throw GiveUp{};
    }

    // Once the whole text has parsed: resolves the kept string into the
    // donor's own buffer and hands that buffer to its value. Done only now,
    // so that a parse that gives up leaves the text whole for the library.
    void Finish()
    {
        if (!m_slot)
            return;
        *m_slot = TakeResolved(*m_donor, m_keptBegin, m_keptClose);
        m_slot = nullptr;
    }

private:
    json Object(od::value value, int depth, Place place)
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
            json element = Value(field.value(), depth + 1, PlaceOfMember(place, key));
            // The last of duplicate names wins, as in the library's parser.
            const std::size_t before = members.size();
            const auto at = members.emplace_hint(members.end(), std::move(key), nullptr);
            if (members.size() == before && m_slot)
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
            elements.push_back(Value(item, depth + 1, Place::Other));
        }
        return result;
    }

    Place PlaceOfMember(Place place, const std::string& key) const
    {
        if (!m_slices)
            return Place::Other;
        switch (place) {
        case Place::Top:
            return key == m_slices->container ? Place::Container : Place::Other;
        case Place::Container:
            return Place::Holder;
        case Place::Holder:
            return key == m_slices->member ? Place::Slice : Place::Other;
        default:
            return Place::Other;
        }
    }

    // A value that a later duplicate name replaces: the kept string in it
    // waits for the donor's buffer no more.
    void Drop(const json& value)
    {
        if (value.is_string()) {
            if (value.get_ptr<const json::string_t*>() == m_slot)
                m_slot = nullptr;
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

    json StringValue(const char* begin, const char* close, Place place)
    {
        const std::size_t length = static_cast<std::size_t>(close - begin);
        if (place == Place::Slice && length >= m_slices->minimumLength && !FindBackslash(begin, close))
            return m_slices->make(static_cast<std::size_t>(begin - m_begin), length);
        // At most one string can fill more than half the text. Its value is
        // kept empty for now; the donor's buffer becomes its value once the
        // whole text has parsed, which saves copying the inner layer of a
        // save file. The value is found again through m_slot: the library
        // keeps a string value behind a pointer of its own, which a move of
        // the value into its array or object hands on unchanged.
        if (m_donor && !m_slot && length > static_cast<std::size_t>(m_end - m_begin) / 2) {
            if (!CheckEscapes(FindBackslash(begin, close), close))
                throw GiveUp{};
            json value(json::value_t::string);
            m_slot = value.get_ptr<json::string_t*>();
            m_keptBegin = begin;
            m_keptClose = close;
            return value;
        }
        const char* backslash = FindBackslash(begin, close);
        if (!CheckEscapes(backslash, close))
            throw GiveUp{};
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
            if (!(at = CheckEscape(at, m_end)))
                throw GiveUp{};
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
    const StringSlices* m_slices;
    // The string that will take the donor's buffer, and its characters.
    json::string_t* m_slot = nullptr;
    const char* m_keptBegin = nullptr;
    const char* m_keptClose = nullptr;
};

} // namespace

namespace {

std::optional<json> Parse(const std::string& text, int maxDepth, std::string* donor, const StringSlices* slices)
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
        Builder builder(data, data + text.size(), maxDepth, donor, slices);
        json result = builder.Value(root, 0, Place::Top);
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
    return Parse(text, maxDepth, nullptr, nullptr);
}

std::optional<nlohmann::json> ParseJsonFast(std::string&& text, int maxDepth)
{
    return Parse(text, maxDepth, &text, nullptr);
}

std::optional<nlohmann::json> ParseJsonFast(const std::string& text, int maxDepth, const StringSlices& slices)
{
    return Parse(text, maxDepth, nullptr, &slices);
}
