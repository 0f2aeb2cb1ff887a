#include "core/editing/PictureFileNames.h"

#include <cstring>

#include "core/savefile/SlotNaming.h"

namespace {
std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Windows refuses these as a name, also with any extension ("nul.png").
bool IsReservedDeviceName(const std::string& stem)
{
    const std::string base = AsciiLower(stem.substr(0, stem.find('.')));
    // Trailing spaces before the extension do not help either ("CON .png").
    const std::string trimmed = base.substr(0, base.find_last_not_of(' ') + 1);
    for (const char* name : {"con", "prn", "aux", "nul", "conin$", "conout$"})
        if (trimmed == name)
            return true;
    if (trimmed.size() == 4 && (trimmed.compare(0, 3, "com") == 0 || trimmed.compare(0, 3, "lpt") == 0) &&
        trimmed[3] >= '0' && trimmed[3] <= '9')
        return true;
    // COM and LPT with a superscript digit one, two or three.
    if (trimmed.size() == 5 && (trimmed.compare(0, 3, "com") == 0 || trimmed.compare(0, 3, "lpt") == 0) &&
        (trimmed.compare(3, 2, "\xC2\xB9") == 0 || trimmed.compare(3, 2, "\xC2\xB2") == 0 ||
         trimmed.compare(3, 2, "\xC2\xB3") == 0))
        return true;
    return false;
}

std::string TrimDotsAndSpaces(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(". ");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(". ");
    return text.substr(first, last - first + 1);
}
} // namespace

std::string PictureFileStem(const std::string& slotName)
{
    std::string stem;
    stem.reserve(std::min(slotName.size(), kMaxPictureStem * 2));
    for (std::size_t i = 0; i < slotName.size() && stem.size() <= kMaxPictureStem * 2;) {
        const unsigned char c = static_cast<unsigned char>(slotName[i]);
        if (c < 0x20 || c == 0x7F || (c < 0x80 && std::strchr("/\\<>:\"|?*", c))) {
            stem += '_';
            ++i;
            continue;
        }
        std::size_t length = Utf8SequenceLength(c);
        bool whole = i + length <= slotName.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(slotName[i + k]) & 0xC0) == 0x80;
        // A broken sequence, or a C1 control character (U+0080 to U+009F).
        if ((c >= 0x80 && (length == 1 || !whole)) ||
            (c == 0xC2 && static_cast<unsigned char>(slotName[i + 1]) < 0xA0)) {
            stem += '_';
            i += whole ? length : 1;
            continue;
        }
        stem.append(slotName, i, length);
        i += length;
    }
    // Cut first, then trim: a cut may leave a dot or a space at the end.
    stem = TrimDotsAndSpaces(CutAtCharacter(TrimDotsAndSpaces(stem), kMaxPictureStem));
    if (stem.empty())
        return "slot";
    if (IsReservedDeviceName(stem))
        stem = "_" + CutAtCharacter(stem, kMaxPictureStem - 1);
    return stem;
}

std::string PictureFileNamer::Next(const std::string& slotName)
{
    const std::string stem = PictureFileStem(slotName);
    std::string name = stem + ".png";
    for (unsigned number = 2; m_used.count(AsciiLower(name)) != 0; ++number)
        name = stem + "-" + std::to_string(number) + ".png";
    m_used.insert(AsciiLower(name));
    return name;
}
