/*
 * Builds the sentences that say why a picture carries no costume, from either its first bytes or a
 * walk over its chunks. PictureKind names a non-PNG file for NotPngReason. DamagedTextReason walks
 * the chunks up to IEND. It checks the CRC of each tEXt and zTXt chunk and tries to unpack costume
 * zTXt texts within one inflate budget shared across the file. The other reasons quote outside
 * text through Quoted and name texts through TextName and CostumeText, which know only the three
 * costume keywords.
 */
#include "core/picture/PictureReasons.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <lodepng.h>

#include "core/picture/CostumePicture.h"

namespace {

// Outside text quoted in a reason: cut on a character boundary, control
// characters shown as '?', so one line stays one readable line.
std::string Quoted(std::string_view text, std::size_t maxBytes)
{
    std::string quoted;
    std::size_t end = text.size() <= maxBytes ? text.size() : maxBytes;
    // If the cut lands on a continuation byte (top bits 10), it moves back to the lead byte so no
    // character is split.
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // not inside a UTF-8 character
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Control bytes and DEL become '?', so a quoted text cannot break the line.
        quoted += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    if (end < text.size())
        quoted += "\xE2\x80\xA6";
    return quoted;
}

// What each costume text holds, for the reasons that name one.
const char* TextName(std::string_view keyword)
{
    if (keyword == kParametersKeyword)
        return "parameters";
    if (keyword == kAllowR15ModeKeyword)
        return "allowR15Mode flag";
    if (keyword == kThumbnailKeyword)
        return "thumbnail";
    // Any other keyword gives null, so CostumeText must only get one of the three keywords.
    return nullptr;
}

std::string CostumeText(std::string_view keyword)
{
    return std::string("the costume's ") + TextName(keyword) + " text (" + std::string(keyword) + ")";
}

// The reason as a sentence of its own.
std::string Sentence(std::string text)
{
    // Only an ASCII lower-case first letter is raised; other first bytes are left as they are.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool StartsWith(std::string_view bytes, std::size_t at, std::string_view part)
{
    // The size test comes first, so `compare` never reads past the end.
    return bytes.size() >= at + part.size() && bytes.compare(at, part.size(), part) == 0;
}

// Of a damaged chunk: "the costume's thumbnail text (tMNl)", or the keyword
// it holds when that is none of the three.
std::string DamagedChunkName(std::string_view keyword)
{
    // Guards CostumeText, which would get a null name for an unknown keyword.
    if (TextName(keyword))
        return CostumeText(keyword);
    return "a text of the picture (\"" + Quoted(keyword, 80) + "\")";
}

// False when a zTXt chunk's text does not unpack; true when it does or when
// `budget` ran out first (that is a limit, not damage).
bool CompressedTextUnpacks(const unsigned char* data, std::size_t length, std::size_t& budget)
{
    const void* zero = std::memchr(data, 0, length);
    if (!zero)
        return false;
    // The byte after the keyword's zero is the compression method; the zlib stream starts one byte
    // later.
    const std::size_t at = static_cast<const unsigned char*>(zero) - data + 1;
    if (at >= length || data[at] != 0) // the one compression method there is
        return false;
    // A budget already spent skips inflating and counts the text as unpacking.
    if (budget == 0)
        return true;
    LodePNGDecompressSettings settings;
    lodepng_decompress_settings_init(&settings);
    settings.max_output_size = budget;
    unsigned char* out = nullptr;
    std::size_t outSize = 0;
    const unsigned code = lodepng_zlib_decompress(&out, &outSize, data + at + 1, length - at - 1, &settings);
    std::free(out);
    // Code 109, or more output than the budget, counts as the limit being reached, not as damage;
    // the budget is then emptied for every later chunk.
    if (code == 109 || outSize > budget) {
        budget = 0;
        return true;
    }
    // Shared by reference, so all zTXt chunks together inflate at most the caller's limit.
    budget -= outSize;
    return code == 0;
}

} // namespace

bool HasPngSignature(std::string_view bytes)
{
    return StartsWith(bytes, 0, std::string_view("\x89PNG\r\n\x1A\n", 8));
}

std::string PictureKind(std::string_view bytes)
{
    if (StartsWith(bytes, 0, "\xFF\xD8\xFF"))
        return "JPEG";
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP"))
        return "WebP";
    if (StartsWith(bytes, 0, "GIF87a") || StartsWith(bytes, 0, "GIF89a"))
        return "GIF";
    // The 14-byte minimum keeps a text that merely starts with "BM" from being named a BMP.
    if (StartsWith(bytes, 0, "BM") && bytes.size() >= 14)
        return "BMP";
    // The ISO media file that both carry: a "ftyp" box naming the brand.
    if (StartsWith(bytes, 4, "ftyp") && bytes.size() >= 12) {
        static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                             "mif1", "msf1", "avif", "avis"};
        for (const char* brand : brands)
            if (StartsWith(bytes, 8, brand))
                return "HEIC/AVIF";
    }
    return {};
}

std::string NotPngReason(std::string_view bytes)
{
    const std::string kind = PictureKind(bytes);
    const std::string what = bytes.empty()   ? "This file is empty, not a PNG"
                             : kind.empty() ? "This file is not a PNG, nor a picture of a kind the editor knows"
                                            : "This file is a " + kind + " picture, not a PNG";
    return what + ". Costume data travels only in the original PNG file: ask the sender for the file itself or "
                  "for a costume code.";
}

std::string DamagedTextReason(std::string_view png, std::size_t inflateLimit)
{
    if (!HasPngSignature(png))
        return {};
    const auto* data = reinterpret_cast<const unsigned char*>(png.data());
    const std::size_t size = png.size();
    std::size_t budget = inflateLimit;
    // Chunks start after the 8-byte signature.
    std::size_t pos = 8;
    // Twelve bytes hold a chunk's length, type and CRC. Since a length never runs past the end,
    // `pos` never passes `size` and the subtraction cannot wrap.
    while (size - pos >= 12) {
        const std::uint32_t length = BigEndian32(data + pos);
        // A chunk longer than the bytes left ends the walk with no reason given.
        if (length > size - pos - 12)
            break;
        const unsigned char* type = data + pos + 4;
        const unsigned char* content = type + 4;
        if (!std::memcmp(type, "IEND", 4))
            break;
        const bool text = !std::memcmp(type, "tEXt", 4) || !std::memcmp(type, "zTXt", 4);
        if (text) {
            const void* zero = std::memchr(content, 0, length);
            // The keyword runs to the first zero byte, or over the whole content when there is
            // none.
            const std::string_view keyword(reinterpret_cast<const char*>(content),
                                           zero ? static_cast<const unsigned char*>(zero) - content : length);
            // The CRC covers the type and the data (length + 4 bytes) and sits right after the
            // data.
            if (lodepng_crc32(type, length + 4) != BigEndian32(content + length))
                return Sentence(DamagedChunkName(keyword) + " is damaged: its checksum does not match.");
            // Only zTXt chunks holding a costume keyword are unpacked; others are checked by CRC
            // alone.
            if (!std::memcmp(type, "zTXt", 4) && TextName(keyword) && !CompressedTextUnpacks(content, length, budget))
                return Sentence(CostumeText(keyword) + " is damaged: its compressed data cannot be unpacked.");
        }
        pos += 12 + std::size_t(length);
    }
    return {};
}

std::string MissingTextsReason(bool parameters, bool flag, bool thumbnail)
{
    if (!parameters && !flag && !thumbnail)
        return "this PNG carries no costume: it holds none of the texts cPRp, rJHo and tMNl (a site it went "
               "through may have removed them).";
    std::vector<std::string> missing;
    if (!parameters)
        missing.push_back(CostumeText(kParametersKeyword));
    if (!flag)
        missing.push_back(CostumeText(kAllowR15ModeKeyword));
    if (!thumbnail)
        missing.push_back(CostumeText(kThumbnailKeyword));
    // With all three missing handled above, the list here holds at most two names.
    std::string list = missing.front();
    if (missing.size() == 2)
        list += " and " + missing.back();
    return "this PNG lacks " + list + ", so it carries no whole costume.";
}

std::string DamagedParametersReason(const std::string& detail)
{
    return "The costume's parameters text (cPRp) is damaged: " + Quoted(detail, 400);
}

std::string DamagedFlagReason(const std::string& text, const std::string& detail)
{
    return "The costume's allowR15Mode flag text (rJHo) is damaged: \"" + Quoted(text, 40) + "\" is not 0 or 1 (" +
           detail + ")";
}

std::string UnusableThumbnailReason(const std::string& why)
{
    return "The costume's thumbnail text (tMNl) cannot be shown: it is " + why + ".";
}
