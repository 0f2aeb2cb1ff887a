#include "core/gallery/SlotFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include <utf8proc.h>

namespace {

// Appends one code point's case folding; false when utf8proc has none for it.
bool AppendFoldedCodePoint(std::string& out, utf8proc_int32_t codePoint)
{
    // Full folding (per code point, no normalisation) is at most three.
    utf8proc_int32_t folded[4];
    int boundClass = 0;
    const utf8proc_ssize_t count = utf8proc_decompose_char(codePoint, folded, 4, UTF8PROC_CASEFOLD, &boundClass);
    if (count < 1 || count > 4)
        return false;
    for (utf8proc_ssize_t i = 0; i < count; ++i) {
        utf8proc_uint8_t bytes[4];
        out.append(reinterpret_cast<const char*>(bytes),
                   static_cast<std::size_t>(utf8proc_encode_char(folded[i], bytes)));
    }
    return true;
}

// Unicode case folding of every code point, so "ÉLODIE" and "élodie" match.
// ASCII, nearly all of a save's text, is folded in place without a call; a
// byte that starts no valid UTF-8 character is kept as it is, in the slot's
// text and in the typed one alike.
void AppendFolded(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t start = i;
        while (i < size && bytes[i] < 0x80)
            ++i;
        const std::size_t asciiStart = out.size();
        out.append(text.data() + start, i - start);
        for (std::size_t j = asciiStart; j < out.size(); ++j)
            if (out[j] >= 'A' && out[j] <= 'Z')
                out[j] = static_cast<char>(out[j] - 'A' + 'a');
        if (i == size)
            break;
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(std::min<std::size_t>(size - i, 4)), &codePoint);
        if (length < 1 || !AppendFoldedCodePoint(out, codePoint)) {
            out += text[i++];
            continue;
        }
        i += static_cast<std::size_t>(length);
    }
}

// A scalar as the parameter tree shows it, without the library's printer
// (which makes a string and a printer for each value): that was most of the
// time of making the search texts of a full wardrobe.
void AppendScalar(std::string& out, const nlohmann::json& value)
{
    out += '\n';
    char buffer[64];
    std::to_chars_result written{buffer, std::errc()};
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        AppendFolded(out, value.get_ref<const std::string&>());
        return;
    case nlohmann::json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case nlohmann::json::value_t::number_integer:
        written = std::to_chars(buffer, buffer + sizeof buffer, value.get<std::int64_t>());
        break;
    case nlohmann::json::value_t::number_unsigned:
        written = std::to_chars(buffer, buffer + sizeof buffer, value.get<std::uint64_t>());
        break;
    case nlohmann::json::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            out += "null"; // how the library prints it
            return;
        }
        // The shortest text that reads back as the number, with ".0" on a
        // whole one: the library's form for every usual value.
        written = std::to_chars(buffer, buffer + sizeof buffer, number);
        if (written.ec == std::errc() &&
            std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)).find_first_of(".e") ==
                std::string_view::npos) {
            out.append(buffer, written.ptr);
            out += ".0";
            return;
        }
        break;
    }
    case nlohmann::json::value_t::null:
        out += "null";
        return;
    default:
        AppendFolded(out, value.dump()); // a scalar: dump does not recurse
        return;
    }
    if (written.ec == std::errc())
        out.append(buffer, written.ptr);
}

} // namespace

std::string FoldCase(std::string_view text)
{
    std::string folded;
    AppendFolded(folded, text);
    return folded;
}

void AppendSlotSearchText(std::string& text, std::string_view name, const nlohmann::json* record)
{
    AppendFolded(text, name);
    if (record == nullptr || !record->is_object())
        return;
    const auto parameters = record->find("costumeParameter");
    if (parameters == record->end() || !parameters->is_structured())
        return;

    std::vector<const nlohmann::json*> pending{&*parameters};
    while (!pending.empty()) {
        const nlohmann::json* node = pending.back();
        pending.pop_back();
        if (node->is_object()) {
            for (auto member = node->begin(); member != node->end(); ++member) {
                text += '\n';
                AppendFolded(text, member.key());
                if (member->is_structured())
                    pending.push_back(&*member);
                else
                    AppendScalar(text, *member);
            }
        } else if (node->is_array()) {
            for (const nlohmann::json& element : *node) {
                if (element.is_structured())
                    pending.push_back(&element);
                else
                    AppendScalar(text, element);
            }
        }
    }
}

std::string SlotSearchText(std::string_view name, const nlohmann::json* record)
{
    std::string text;
    AppendSlotSearchText(text, name, record);
    return text;
}

void SlotFilterIndex::Build(const std::vector<std::string>& keys, const nlohmann::json& dictionary)
{
    // One buffer for all slots, kept from the build before: a rebuild after
    // each change then touches no fresh memory.
    m_text.clear();
    m_ends.clear();
    m_ends.reserve(keys.size());
    const bool object = dictionary.is_object();
    for (const std::string& key : keys) {
        const nlohmann::json* record = nullptr;
        if (object) {
            const auto found = dictionary.find(key);
            if (found != dictionary.end())
                record = &*found;
        }
        AppendSlotSearchText(m_text, key, record);
        m_ends.push_back(m_text.size());
    }
    m_built = true;
}

void SlotFilterIndex::Reset()
{
    m_built = false;
}

std::vector<int> SlotFilterIndex::Matching(std::string_view text) const
{
    std::vector<int> positions;
    if (!m_built)
        return positions;
    const std::string needle = FoldCase(text);
    positions.reserve(m_ends.size());
    const std::string_view all(m_text);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < m_ends.size(); ++i) {
        const std::string_view slot = all.substr(begin, m_ends[i] - begin);
        if (needle.empty() || slot.find(needle) != std::string_view::npos)
            positions.push_back(static_cast<int>(i));
        begin = m_ends[i];
    }
    return positions;
}
