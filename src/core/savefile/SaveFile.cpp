#include "core/savefile/SaveFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/json/FastJson.h"
#include "core/files/Prefault.h"
#include "core/savefile/SaveCopy.h"
#include "core/savefile/ThumbnailText.h"

using nlohmann::json;

namespace {

// The library's document builder with the nesting limit. The limit is checked
// at the same events and depths as a parser callback would see them, so the
// library reports the same first fault; unlike a callback parser, this stays
// linear in the number of members of one object. The builder is the one the
// library's own parse uses: nlohmann::detail, outside the library's public
// interface, so the build asks for the 3.11 series, and the JSON fuzz
// target compares every result with the library's own parse.
class DepthLimitedBuilder
{
public:
    explicit DepthLimitedBuilder(json& result) : m_builder(result) {}

    bool null() { return Check(m_depth) && m_builder.null(); }
    bool boolean(bool value) { return Check(m_depth) && m_builder.boolean(value); }
    bool number_integer(json::number_integer_t value) { return Check(m_depth) && m_builder.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Check(m_depth) && m_builder.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text)
    {
        return Check(m_depth) && m_builder.number_float(value, text);
    }
    bool string(json::string_t& value) { return Check(m_depth) && m_builder.string(value); }
    bool binary(json::binary_t& value) { return Check(m_depth) && m_builder.binary(value); }
    bool start_object(std::size_t size) { return Check(m_depth++) && m_builder.start_object(size); }
    bool key(json::string_t& value) { return Check(m_depth) && m_builder.key(value); }
    bool end_object() { --m_depth; return m_builder.end_object(); }
    bool start_array(std::size_t size) { return Check(m_depth++) && m_builder.start_array(size); }
    bool end_array() { --m_depth; return m_builder.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        return m_builder.parse_error(position, token, error);
    }

private:
    static bool Check(int depth)
    {
        if (depth > kMaxJsonDepth)
            throw std::runtime_error("JSON nesting is deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> m_builder;
    int m_depth = 0;
};

// Whether [begin, end) holds anything but JSON white space. A block at a
// time, without a branch per character, so that the compiler can vectorise
// it: a file of hundreds of MB of spaces is scanned at memory speed.
bool HoldsOtherThanSpace(const char* begin, const char* end)
{
    constexpr std::size_t kBlock = 64;
    while (begin < end) {
        const std::size_t length = std::min<std::size_t>(kBlock, static_cast<std::size_t>(end - begin));
        unsigned other = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const char c = begin[i];
            other |= static_cast<unsigned>(c != ' ') & static_cast<unsigned>(c != '\t') &
                     static_cast<unsigned>(c != '\n') & static_cast<unsigned>(c != '\r');
        }
        if (other)
            return true;
        begin += length;
    }
    return false;
}

// Where the last line of white space begins: just after its last line feed.
std::size_t LastLineStart(const std::string& text)
{
    constexpr std::size_t kBlock = 64;
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t begin = end > kBlock ? end - kBlock : 0;
        unsigned feeds = 0;
        for (std::size_t i = begin; i < end; ++i)
            feeds |= static_cast<unsigned>(text[i] == '\n');
        if (feeds)
            return text.rfind('\n', end - 1) + 1;
        end = begin;
    }
    return 0;
}

// A text of white space alone is empty input to the library, which would
// keep every character of it for its message: for a file of hundreds of MB
// of spaces, as much memory again and seconds. Its error, as the library
// words it, at the end of the text.
void RefuseWhiteSpaceAlone(const std::string& text)
{
    if (HoldsOtherThanSpace(text.data(), text.data() + text.size()))
        return;
    nlohmann::detail::position_t end;
    end.chars_read_total = text.size() + 1; // the end of input counts as read
    end.lines_read = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    end.chars_read_current_line = text.size() - LastLineStart(text) + 1;
    throw nlohmann::detail::parse_error::create(
        101, end, "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal",
        nullptr);
}

// The library's own parser: its result and its error texts are the reference.
json ParseJsonWithLibrary(const std::string& text)
{
    RefuseWhiteSpaceAlone(text);
    // The library's lexer takes a NUL byte for the end of input, so a value
    // followed by NUL and anything at all would parse, and the tail would be
    // lost by the next save. A NUL is never valid in a JSON text. (The fast
    // path never accepts one, so only texts that reach here are searched.)
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        throw std::runtime_error("The JSON text holds a NUL byte at offset " + std::to_string(nul) +
                                 "; the whole text must be one JSON value");
    json result;
    DepthLimitedBuilder builder(result);
    json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/false);
    return result;
}

} // namespace

json ParseJsonText(const std::string& text)
{
    if (auto value = ParseJsonFast(text, kMaxJsonDepth))
        return std::move(*value);
    return ParseJsonWithLibrary(text);
}

json ParseJsonText(std::string&& text)
{
    // Given nothing back, the fast path has left the text as it was.
    if (auto value = ParseJsonFast(std::move(text), kMaxJsonDepth))
        return std::move(*value);
    return ParseJsonWithLibrary(text);
}

std::optional<std::string> FindRefusal(const json& outer)
{
    if (!outer.is_object() || !outer.contains("keys") || !outer.contains("values"))
        return kIncorrectDataFormat;
    const json& keys = outer.at("keys");
    if (keys.size() > 1)
        return kIncorrectDataFormat;
    if (!keys.is_array() || keys.empty() || !keys.at(0).is_string() || keys.at(0) != "costume")
        return kNotCostumeData;
    return std::nullopt;
}

std::uint32_t SaveFileVersionFrom(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>() ? 1u : 0u;
    case json::value_t::number_unsigned:
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    case json::value_t::number_integer:
        return static_cast<std::uint32_t>(value.get<std::int64_t>());
    case json::value_t::number_float: {
        // Converting an out-of-range real straight to an integer is undefined.
        const double truncated = std::trunc(value.get<double>());
        if (!(truncated > -9.0e18 && truncated < 9.0e18))
            throw std::out_of_range("saveFileVersion is out of range: " + value.dump());
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated));
    }
    default:
        return value.get<std::uint32_t>(); // throws the library's type error
    }
}

namespace {

// Parses the inner text with the records' thumbnails left in it: they become
// markers naming their place in the text, which `data` then keeps. Only a
// thumbnail without escapes can be read where it lies; one with escapes is
// copied. When the fast parser cannot decide, the library parses and every
// thumbnail is an ordinary string, as is a text that holds no thumbnail.
json ParseInnerText(std::string innerText, CostumeSaveData& data)
{
    static std::atomic<std::uint64_t> lastNumber{0};
    const std::uint64_t number = ++lastNumber;
    auto text = std::make_shared<const std::string>(std::move(innerText));
    std::size_t made = 0;
    StringSlices slices;
    slices.container = "dictionary";
    slices.member = kThumbnailMember;
    slices.minimumLength = kThumbnailSliceMinimum;
    slices.make = [&made, number](std::size_t offset, std::size_t size) {
        ++made;
        return MakeThumbnailSlice(number, offset, size);
    };
    std::optional<json> inner = ParseJsonFast(*text, kMaxJsonDepth, slices);
    if (!inner)
        return ParseJsonText(*text);
    if (made > 0) {
        data.loadedText = std::move(text);
        data.loadedTextNumber = number;
    }
    return std::move(*inner);
}

// With `consume`, the outer document is taken apart: the inner text is freed
// as soon as it is parsed and the other members are moved, not copied, so the
// file's text and the document built from it are never alive twice over.
CostumeSaveData DecodeSaveData(json& outer, bool consume)
{
    CostumeSaveData data;
    std::string& innerText = outer.at("values").at(0).get_ref<std::string&>();
    json inner = ParseInnerText(consume ? std::move(innerText) : innerText, data);
    if (consume)
        outer.at("values").at(0) = nullptr;
    if (!inner.is_object())
        throw std::runtime_error(std::string("The costume data must be a JSON object, but is ") +
                                 inner.type_name());

    data.saveFileVersion = SaveFileVersionFrom(inner.at("saveFileVersion"));
    for (auto& member : inner.items())
        if (member.key() != "saveFileVersion" && member.key() != "dictionary")
            data.otherInnerMembers[member.key()] = std::move(member.value());
    for (auto& member : outer.items())
        if (member.key() != "keys" && member.key() != "values")
            data.otherOuterMembers[member.key()] = consume ? std::move(member.value()) : member.value();
    json& values = outer.at("values");
    for (std::size_t i = 1; i < values.size(); ++i)
        data.otherValues.push_back(consume ? std::move(values.at(i)) : values.at(i));

    const auto dictionary = inner.find("dictionary");
    if (dictionary != inner.end() && !dictionary->is_null()) {
        if (!dictionary->is_object())
            throw std::runtime_error(std::string("The costume dictionary must be an object or null, but is ") +
                                     dictionary->type_name());
        data.dictionary = std::move(*dictionary);
    }
    return data;
}

} // namespace

CostumeSaveData DecodeCostumeSaveData(const json& outer)
{
    // Without consume nothing is written through this reference.
    return DecodeSaveData(const_cast<json&>(outer), false);
}

CostumeSaveData DecodeCostumeSaveData(json&& outer)
{
    return DecodeSaveData(outer, true);
}

std::vector<std::string> SlotNames(const json& dictionary)
{
    std::vector<std::string> names;
    if (!dictionary.is_object())
        return names;
    names.reserve(dictionary.size());
    for (const auto& member : dictionary.items())
        names.push_back(member.key());
    return names;
}

std::string DefaultSaveFileSuffix(char separator)
{
    std::string suffix = "\\AppData\\LocalLow\\Brightfen\\Thornvale\\costume.sav";
    for (char& c : suffix)
        if (c == '\\')
            c = separator;
    return suffix;
}

namespace {

// The library's own printer and its output interface: nlohmann::detail,
// outside the library's public interface, so the build asks for the 3.11
// series. With them the inner layer is printed straight into the file's text,
// already escaped as the outer string; through dump() it would be printed
// whole first and then escaped into the text, one more copy of the file.
using Serializer = nlohmann::detail::serializer<json>;

// Receives the library's compact text of the inner layer and stores it as the
// body of a JSON string, the way the library would print that text as a
// string: the serializer never emits raw control characters, so only quotes
// and backslashes need a backslash.
class StringBodyOutput : public nlohmann::detail::output_adapter_protocol<char>
{
public:
    explicit StringBodyOutput(std::string& out) : m_out(out) {}

    void write_character(char c) override
    {
        if (c == '"' || c == '\\')
            m_out.push_back('\\');
        m_out.push_back(c);
    }

    void write_characters(const char* s, std::size_t length) override
    {
        const char* end = s + length;
        while (s < end) {
            const char* run = s;
            while (run < end && *run != '"' && *run != '\\')
                ++run;
            m_out.append(s, static_cast<std::size_t>(run - s));
            if (run == end)
                break;
            m_out.push_back('\\');
            m_out.push_back(*run);
            s = run + 1;
        }
    }

private:
    std::string& m_out;
};

void Dump(Serializer& serializer, const json& value)
{
    serializer.dump(value, /*pretty_print=*/false, /*ensure_ascii=*/false, /*indent_step=*/0);
}

// Bounds on the length of the saved text of a value: `high` to allocate the
// output once, `low` (its strings alone) for how much of it will surely be
// written.
struct LengthEstimate
{
    std::size_t high = 0;
    std::size_t low = 0;
};

void Estimate(const CostumeSaveData& data, const json& value, LengthEstimate& length)
{
    switch (value.type()) {
    case json::value_t::object:
        length.high += 2;
        for (const auto& member : value.items()) {
            length.high += member.key().size() + 6;
            length.low += member.key().size();
            Estimate(data, member.value(), length);
        }
        break;
    case json::value_t::array:
        length.high += 2;
        for (const json& element : value) {
            length.high += 1;
            Estimate(data, element, length);
        }
        break;
    case json::value_t::string:
        length.high += value.get_ref<const std::string&>().size() + 4;
        length.low += value.get_ref<const std::string&>().size();
        break;
    default:
        if (const auto slice = IsThumbnailSlice(value) ? TextOf(data, value) : std::nullopt) {
            length.high += slice->size() + 4;
            length.low += slice->size();
        } else {
            length.high += 24;
        }
    }
}

LengthEstimate EstimatedLength(const CostumeSaveData& data, const json& value)
{
    LengthEstimate length;
    Estimate(data, value, length);
    return length;
}

// Prints a record, with a thumbnail left in the loaded text printed from
// there: the text between the quotes of a string without escapes, which the
// library would print again as it is.
void DumpRecord(Serializer& nested, std::string& text, const CostumeSaveData& data, const json& record)
{
    const auto thumbnail = record.is_object() ? record.find(kThumbnailMember) : record.end();
    if (!record.is_object() || thumbnail == record.end() || !IsThumbnailSlice(*thumbnail)) {
        Dump(nested, record);
        return;
    }
    text += '{';
    for (auto member = record.begin(); member != record.end(); ++member) {
        if (member != record.begin())
            text += ',';
        Dump(nested, json(member.key()));
        text += ':';
        if (member != thumbnail) {
            Dump(nested, member.value());
            continue;
        }
        const std::optional<std::string_view> slice = TextOf(data, *member);
        if (!slice)
            throw std::runtime_error("A thumbnail names text that this document does not hold");
        // Nested in the outer string, its quotes take a backslash each.
        text += "\\\"";
        text.append(slice->data(), slice->size());
        text += "\\\"";
    }
    text += '}';
}

} // namespace

namespace {

// The whole file text around a dictionary that `writeDictionary` prints with
// the serializer it is given (the inner layer's, which nests the text in the
// outer string). `dictionaryLength` is about the printed dictionary's length.
template <class WriteDictionary>
std::string SaveFileTextWith(const CostumeSaveData& data, LengthEstimate dictionaryLength,
                             WriteDictionary writeDictionary)
{
    // The members of both layers, in key order, with placeholders for the two
    // big ones: the dictionary and the inner text are written straight into
    // the output instead of being copied into these documents first.
    json inner = data.otherInnerMembers.is_object() ? data.otherInnerMembers : json::object();
    inner["saveFileVersion"] = data.saveFileVersion;
    inner["dictionary"] = nullptr;

    json outer = data.otherOuterMembers.is_object() ? data.otherOuterMembers : json::object();
    outer["keys"] = json::array({"costume"});
    json values = json::array({nullptr});
    if (data.otherValues.is_array())
        for (const json& value : data.otherValues)
            values.push_back(value);
    outer["values"] = std::move(values);

    std::string text;
    const LengthEstimate innerLength = EstimatedLength(data, inner);
    const LengthEstimate outerLength = EstimatedLength(data, outer);
    text.reserve(dictionaryLength.high + innerLength.high + outerLength.high + 64);
    const std::size_t surelyWritten = dictionaryLength.low + innerLength.low + outerLength.low;
    if (surelyWritten >= (std::size_t(1) << 20))
        PrefaultBigBuffer(text.data(), surelyWritten);
    Serializer plain(nlohmann::detail::output_adapter<char, std::string>(text), ' ');
    Serializer nested(std::make_shared<StringBodyOutput>(text), ' ');

    text += '{';
    bool firstOuter = true;
    for (const auto& outerMember : outer.items()) {
        if (!firstOuter)
            text += ',';
        firstOuter = false;
        Dump(plain, json(outerMember.key()));
        text += ':';
        if (outerMember.key() != "values") {
            Dump(plain, outerMember.value());
            continue;
        }
        // values: the inner layer as a string, then the elements kept.
        text += "[\"{";
        bool firstInner = true;
        for (const auto& innerMember : inner.items()) {
            if (!firstInner)
                text += ',';
            firstInner = false;
            Dump(nested, json(innerMember.key()));
            text += ':';
            if (innerMember.key() == "dictionary")
                writeDictionary(nested, text);
            else
                Dump(nested, innerMember.value());
        }
        text += "}\"";
        const json& kept = outerMember.value();
        for (std::size_t i = 1; i < kept.size(); ++i) {
            text += ',';
            Dump(plain, kept[i]);
        }
        text += ']';
    }
    text += '}';
    return text;
}

} // namespace

std::string SerialiseSaveFile(const CostumeSaveData& data)
{
    return SaveFileTextWith(data, EstimatedLength(data, data.dictionary), [&](Serializer& nested, std::string& text) {
        if (!data.dictionary.is_object()) {
            Dump(nested, data.dictionary);
            return;
        }
        text += '{';
        for (auto slot = data.dictionary.begin(); slot != data.dictionary.end(); ++slot) {
            if (slot != data.dictionary.begin())
                text += ',';
            Dump(nested, json(slot.key()));
            text += ':';
            DumpRecord(nested, text, data, slot.value());
        }
        text += '}';
    });
}

std::string SerialiseSaveFileInListOrder(const CostumeSaveData& data, const std::vector<std::string>& listedKeys)
{
    // The written names in the order the dictionary holds them (byte order:
    // Player1000 comes between Player100 and Player101), each with the
    // record it stands for. Records are printed where they are, not copied.
    std::vector<std::pair<std::string, const json*>> slots;
    slots.reserve(listedKeys.size());
    LengthEstimate length;
    length.high = 2;
    for (std::size_t i = 0; i < listedKeys.size(); ++i) {
        const json* record = &data.dictionary.at(listedKeys[i]); // throws like BuildSaveData
        slots.emplace_back(PlayerSlotName(i), record);
        length.high += slots.back().first.size() + 6;
        length.low += slots.back().first.size();
        Estimate(data, *record, length);
    }
    std::sort(slots.begin(), slots.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });

    return SaveFileTextWith(data, length, [&](Serializer& nested, std::string& text) {
        if (slots.empty()) {
            Dump(nested, json(nullptr));
            return;
        }
        text += '{';
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (i > 0)
                text += ',';
            Dump(nested, json(slots[i].first));
            text += ':';
            DumpRecord(nested, text, data, *slots[i].second);
        }
        text += '}';
    });
}
