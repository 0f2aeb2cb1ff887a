#include "core/editing/ValueEditing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/editing/VisibleText.h"
#include "core/savefile/SlotNaming.h"

using nlohmann::json;

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the whole text as a base-10 integer the way strtol does: leading white
// space and one sign allowed, at least one digit, nothing after the digits.
bool ReadInteger(const std::string& text, bool& negative, std::uint64_t& magnitude)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

std::optional<std::int32_t> ReadInt32(const std::string& text)
{
    bool negative;
    std::uint64_t magnitude;
    if (!ReadInteger(text, negative, magnitude))
        return std::nullopt;
    const std::uint64_t limit = static_cast<std::uint64_t>(kInt32Max) + (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

std::optional<json> ReadWideInteger(const std::string& text)
{
    bool negative;
    std::uint64_t magnitude;
    if (!ReadInteger(text, negative, magnitude))
        return std::nullopt;
    if (!negative || magnitude == 0)
        return json(magnitude);
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (magnitude > limit)
        return std::nullopt;
    if (magnitude == limit)
        return json(std::numeric_limits<std::int64_t>::min());
    return json(-static_cast<std::int64_t>(magnitude));
}

// Reads the whole text as a finite number with "." as the decimal separator,
// whatever the process locale; leading white space and one sign allowed.
std::optional<double> ReadReal(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && text[i] == '-')
            return std::nullopt;
    }
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    if (first == last)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsInsideInt32(const json& value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kInt32Max);
    const std::int64_t v = value.get<std::int64_t>();
    return v >= kInt32Min && v <= kInt32Max;
}

// Only valid UTF-8 can be saved again; the library checks it when writing.
bool IsSerialisable(const std::string& text)
{
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

// The first bytes of a UTF-8 text, at least `atLeast` of them unless the text
// is shorter, ending on a character boundary.
std::string_view LeadingText(const std::string& text, std::size_t atLeast)
{
    std::size_t end = 0;
    while (end < text.size() && end < atLeast)
        end += Utf8SequenceLength(static_cast<unsigned char>(text[end]));
    return std::string_view(text).substr(0, std::min(end, text.size()));
}

// True when the UTF-8 text has more than `limit` characters; stops counting there.
bool HasMoreCharactersThan(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return false;
    std::size_t characters = 0;
    for (const char c : text) {
        // Every byte but a continuation byte starts a character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > limit)
            return true;
    }
    return false;
}

} // namespace

std::string GroupedNumber(std::size_t number)
{
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3;) {
        at -= 3;
        digits.insert(at, 1, ',');
    }
    return digits;
}

ValueBoxText ValueBoxContent(const json& value)
{
    if (!value.is_string() ||
        !HasMoreCharactersThan(value.get_ref<const std::string&>(), kMaxValueBoxCharacters))
        return {ShownValueText(value), true};
    const std::string& text = value.get_ref<const std::string&>();
    // VisibleText stops (with its ellipsis) once it has shown kCutValueBytes.
    std::string shown = VisibleText(std::string(LeadingText(text, kCutValueBytes + 1)), kCutValueBytes);
    shown += " (" + GroupedNumber(text.size()) + " bytes: too long to edit in this box)";
    return {std::move(shown), false};
}

std::string ValueItemLabel(const json& value)
{
    if (!value.is_string() || value.get_ref<const std::string&>().size() <= kMessageLength)
        return VisibleText(value.dump());
    // Each character of the string gives at least one byte of JSON text, so
    // the cut falls inside this leading part, with text after it: the same
    // label as from the whole text, ellipsis included.
    const std::string& text = value.get_ref<const std::string&>();
    return VisibleText(json(std::string(LeadingText(text, kMessageLength))).dump());
}

std::optional<ValueKind> EditableValueKind(const json& value)
{
    switch (value.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return ValueKind::Integer;
    case json::value_t::number_float:
        return ValueKind::Real;
    case json::value_t::boolean:
        return ValueKind::Boolean;
    case json::value_t::string:
        return ValueKind::String;
    default:
        return std::nullopt;
    }
}

std::string RealText(double value)
{
    // Wide enough for every finite double in fixed notation with 14 decimals.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 14);
    if (error != std::errc())
        return json(value).dump();
    std::string text(buffer, end);
    if (text.find('.') == std::string::npos)
        return text; // "inf" or "nan": never in a parsed file
    while (text.size() >= 2 && text.back() == '0' && text.compare(text.size() - 2, 2, ".0") != 0)
        text.pop_back();
    return text;
}

std::string ShownValueText(const json& value)
{
    switch (value.type()) {
    case json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case json::value_t::number_float:
        return RealText(value.get<double>());
    case json::value_t::boolean:
        return value.get<bool>() ? "1" : "0";
    case json::value_t::string:
        return value.get<std::string>();
    default:
        return std::string();
    }
}

std::string EditedLabel(const json& value)
{
    return VisibleText(ShownValueText(value));
}

std::optional<json> EnteredValue(const json& stored, ValueKind kind, const std::string& shownText,
                                 const std::string& text)
{
    if (EditableValueKind(stored) != kind || text == shownText)
        return std::nullopt;
    switch (kind) {
    case ValueKind::Integer:
        if (IsInsideInt32(stored)) {
            if (const auto number = ReadInt32(text))
                return json(static_cast<std::int64_t>(*number));
            return std::nullopt;
        }
        return ReadWideInteger(text);
    case ValueKind::Real:
        if (const auto number = ReadReal(text))
            return json(*number);
        return std::nullopt;
    case ValueKind::Boolean:
        if (const auto number = ReadInt32(text))
            return json(*number > 0);
        return std::nullopt;
    case ValueKind::String:
        if (IsSerialisable(text))
            return json(text);
        return std::nullopt;
    }
    return std::nullopt;
}

json& FindParameterNode(json& parameters, const std::vector<std::string>& path)
{
    json* node = &parameters;
    for (const std::string& key : path)
        node = &node->at(key);
    return *node;
}

const json& FindParameterNode(const json& parameters, const std::vector<std::string>& path)
{
    const json* node = &parameters;
    for (const std::string& key : path)
        node = &node->at(key);
    return *node;
}
