/*
 * Builds slot names, and the labels and shortened texts shown for them. All of it works on raw
 * UTF-8 bytes without checking them: a lead byte decides how many bytes a character takes, and
 * cuts step back to a lead byte.
 */
#include "core/savefile/SlotNaming.h"

#include <algorithm>
#include <cstdio>

std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // A continuation byte or an invalid lead counts as one byte, so the label loop always moves
    // forward.
    return 1;
}

std::string NextFreeSlotName(const char* prefix, std::uint32_t& counter, const nlohmann::json& dictionary)
{
    char buffer[64];
    for (;;) {
        // The counter moves on past taken names too. With prefix P, counter 4 and P005 taken, this
        // returns P006 and leaves the counter at 6.
        ++counter;
        std::snprintf(buffer, sizeof buffer, "%s%03u", prefix, static_cast<unsigned>(counter));
        // A dictionary that is not an object holds no names, so the first number is taken.
        if (!dictionary.is_object() || !dictionary.contains(buffer))
            return buffer;
    }
}

std::string SlotLabel(const std::string& name)
{
    std::string label;
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < name.size();) {
        if (codePoints == kSlotLabelLength) {
            label += "\xE2\x80\xA6"; // ellipsis
            break;
        }
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            label += escape;
            ++i;
        } else {
            // The min keeps a sequence that is cut short at the end of the name from reading past
            // it.
            const std::size_t length = std::min(Utf8SequenceLength(c), name.size() - i);
            label.append(name, i, length);
            i += length;
        }
        ++codePoints;
    }
    return label;
}

std::string CutAtCharacter(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // Step back over continuation bytes so a character is never split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string CutForDisplay(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // The ellipsis adds three bytes, so the result can be up to three bytes longer than maxBytes.
    return CutAtCharacter(text, maxBytes) + "\xE2\x80\xA6";
}
