/*
 * Turns a list of costume records into a costume code and reads such text back into records ready
 * to become slots. A code is the header, a dash, then code-alphabet characters. Making dumps the
 * records to JSON, deflates them raw with a preset dictionary, and puts a flag byte and a base-128
 * length in front. It appends a CRC-32 over header and body, then encodes the result with the code
 * alphabet. Reading runs those steps backwards and checks each one. Reading throws Failure for
 * each problem, and ReadCostumeCode turns that, bad_alloc and other standard exceptions into false
 * with a message.
 */
#include "core/code/CostumeCode.h"

#include <cstdint>
#include <new>
#include <stdexcept>

#include <zlib.h>

#include "core/code/CodeAlphabet.h"
#include "core/picture/CharacterKind.h"
#include "core/picture/CostumePicture.h"
#include "core/picture/PlaceholderThumbnail.h"
#include "core/savefile/SlotNaming.h"
#include "core/savefile/ThumbnailText.h"

using nlohmann::json;

namespace {

// Text that most packed records share, which deflate may then refer to
// instead of spelling out: the record's members as the JSON library writes
// them (keys in order) and the start of every PNG's Base64. The commonest
// come last, nearest to the data.
constexpr char kDictionary[] =
    "0.0,0.5,1.0,\"color\":[\"name\":\"scale\":\"size\":\"style\":\"type\":\"id\":"
    "\"base64ThumbnailImage\":null,\"costumeParameter\":{\"characterKind\":0,"
    "[{\"allowR15Mode\":false,\"allowR15Mode\":true,"
    "\"base64ThumbnailImage\":\"iVBORw0KGgoAAAANSUhEUgAA";

// The CRC is stored as the last four bytes of the decoded body, most significant byte first.
constexpr std::size_t kCrcBytes = 4;
// The first byte: what the code leaves out. Records without a thumbnail
// member in a code made without pictures get the placeholder; in a code with
// them, such a record had none to begin with and stays so.
constexpr unsigned char kWithoutPictures = 0x01;
// The packed length takes at most this many base-128 digits (2^35 > any bound here).
constexpr std::size_t kMaxLengthDigits = 5;

// The header has no dash and is what the CRC covers, so a body moved under another header fails
// its checksum.
std::string Header()
{
    return kCostumeCodePrefix + std::to_string(kCostumeCodeVersion);
}

std::uint32_t Crc(const std::string& header, std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
    // Codes stay far below what one call takes.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<std::uint32_t>(crc);
}

std::string Deflate(const std::string& text)
{
    // windowBits -15 gives a raw deflate stream with no zlib header or trailer, since the code
    // carries its own CRC.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // The same dictionary is given to inflate; any change to its text makes codes made with the
    // old text unpack wrongly.
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(kDictionary), sizeof kDictionary - 1);
    // The buffer is sized by deflateBound so a single Z_FINISH call can finish; any result other
    // than Z_STREAM_END is reported as a failure after deflateEnd.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("the costumes could not be packed");
    return out;
}

// Inflates at most `limit` bytes; false when the data is not one whole
// deflate stream or unpacks to more.
bool Inflate(std::string_view packed, std::string& text, std::size_t limit)
{
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        throw std::bad_alloc();
    inflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(kDictionary), sizeof kDictionary - 1);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    text.clear();
    int result = Z_OK;
    // Output grows in steps of at most 64 KiB and is capped at limit + 1 bytes in total. Reaching
    // limit + 1 proves the data unpacks to more than `limit`, so inflating stops there.
    while (result == Z_OK) {
        const std::size_t room = 64 * 1024;
        if (text.size() >= limit + 1) {
            result = Z_BUF_ERROR;
            break;
        }
        const std::size_t grow = room < limit + 1 - text.size() ? room : limit + 1 - text.size();
        const std::size_t before = text.size();
        text.resize(before + grow);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + before);
        stream.avail_out = static_cast<uInt>(grow);
        result = inflate(&stream, Z_NO_FLUSH);
        text.resize(before + grow - stream.avail_out);
        // Z_BUF_ERROR with room left means no input is left before the stream's end, and the loop
        // stops with that result.
        if (result == Z_BUF_ERROR && stream.avail_out == 0)
            result = Z_OK; // only out of room: go on
    }
    // The stream must have ended, every input byte must be used, so nothing trails the stream, and
    // the output must be within the limit. Example: with limit 10, data unpacking to 11 bytes
    // stops at 11 and fails.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0 && text.size() <= limit;
    inflateEnd(&stream);
    return whole;
}

// The UTF-8 length of an invisible character at `at` that services put into
// long words (no-break space, soft hyphen, zero-width spaces and joiners, word
// joiner, byte order mark, line and paragraph separators); 0 for any other.
std::size_t InvisibleAt(std::string_view text, std::size_t at)
{
    // Bytes past the end read as 0, so a sequence cut off by the end of the text never matches.
    const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0; };
    if (byte(0) == 0xC2 && (byte(1) == 0xA0 || byte(1) == 0xAD))
        return 2;
    if (byte(0) == 0xE2 && byte(1) == 0x80 && ((byte(2) >= 0x8B && byte(2) <= 0x8D) || byte(2) == 0xA8 || byte(2) == 0xA9))
        return 3;
    if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) == 0xA0)
        return 3;
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return 3;
    return 0;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A character of outside text, quoted readably.
std::string Quoted(std::string_view text, std::size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    // Control bytes are shown as hex, for example 0x1B as \x1B, since printing them would not be
    // readable.
    if (c < 0x20 || c == 0x7F) {
        static const char digits[] = "0123456789ABCDEF";
        return std::string("the control character \\x") + digits[c >> 4] + digits[c & 15];
    }
    const std::size_t length = Utf8SequenceLength(c);
    return "\"" + std::string(text.substr(at, length)) + "\"";
}

struct Failure
{
    std::string why;
};

// Where the code's header ends and its version; throws Failure when the text holds none.
std::size_t FindCode(std::string_view text)
{
    const std::string_view prefix = kCostumeCodePrefix;
    // Every occurrence of the prefix is tried, so an occurrence without digits and a dash after
    // it, for example in the prose around a code, is passed over.
    for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
        std::size_t pos = at + prefix.size();
        std::uint64_t version = 0;
        std::size_t digits = 0;
        // At most 9 digits are read; a run reaching a tenth counts as no header, which keeps the
        // version well inside 64 bits.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 10) {
            version = version * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits == 10 || pos >= text.size() || text[pos] != '-')
            continue;
        // A well-formed header of another version ends the search with a message naming both
        // versions, instead of looking further.
        if (version != kCostumeCodeVersion)
            throw Failure{"This costume code is of version " + std::to_string(version) +
                          ", which this editor cannot read: it reads codes of version " +
                          std::to_string(kCostumeCodeVersion) + ". A newer version of the editor may read it."};
        // The characters start just after the dash.
        return pos + 1;
    }
    throw Failure{"The text holds no costume code: a costume code begins with \"" + Header() + "-\"."};
}

// Reads a little-endian base-128 number at the start of `bytes`; false when it does not end in time.
bool ReadLength(std::string_view bytes, std::uint64_t& length, std::size_t& digits)
{
    length = 0;
    for (digits = 0; digits < kMaxLengthDigits && digits < bytes.size(); ++digits) {
        const auto byte = static_cast<unsigned char>(bytes[digits]);
        // Each byte gives 7 bits, lowest first, and a clear top bit ends the number. Example: 0xAC
        // 0x02 gives 44 + 2 * 128 = 300 in 2 digits.
        length |= std::uint64_t(byte & 0x7F) << (7 * digits);
        if (!(byte & 0x80)) {
            ++digits;
            return true;
        }
    }
    // This is reached when 5 bytes all have the top bit set or the bytes run out first.
    return false;
}

std::string Damaged(const std::string& what)
{
    return "The costume code is damaged: " + what + ". Copy it again from where it was shared.";
}

// The code's characters, without the white space and quoting around them;
// throws Failure for a code cut short or holding a foreign character.
std::string CollectCharacters(std::string_view text, std::size_t start)
{
    const std::size_t blockCharacters = CodeCharactersFor(8);
    std::string characters;
    // Until the first block is read the loop runs to the end of the text; after that it stops at
    // `total`, so text after the code is never read.
    std::size_t total = 0; // known once the first block is read
    bool lineStart = false;
    std::size_t at = start;
    for (; at < text.size() && (total == 0 || characters.size() < total);) {
        const char c = text[at];
        if (c == '\n' || c == '\r') {
            lineStart = true;
            ++at;
            continue;
        }
        // '>' is skipped only as the first non-space character after a line break, where mail and
        // markdown mark quoted lines; anywhere else it ends the code.
        if (IsSpace(c) || (lineStart && c == '>')) {
            ++at;
            continue;
        }
        if (const std::size_t invisible = InvisibleAt(text, at)) {
            at += invisible;
            continue;
        }
        lineStart = false;
        // This is reached only before the code is complete, so it always ends in the error below
        // naming this character.
        if (!IsCodeCharacter(c))
            break;
        characters.push_back(c);
        ++at;
        // The first full block decodes to 8 bytes: the flag byte, then the start of the length. At
        // most 5 length digits follow, so they always fit in that block.
        if (total == 0 && characters.size() == blockCharacters) {
            const std::optional<std::string> first = DecodeCodeAlphabet(characters);
            std::uint64_t length = 0;
            std::size_t digits = 0;
            if (!first || !ReadLength(std::string_view(*first).substr(1), length, digits))
                throw Failure{Damaged("its first characters were changed")};
            if (length > kMaxCostumeCodeTextBytes)
                throw Failure{Damaged("it says it is longer than any code can be")};
            // Example: a length of 300 takes 2 digits, so 1 + 2 + 300 + 4 = 307 bytes. That is 38
            // full blocks (418 characters) plus 3 bytes (5 characters), 423 characters in all.
            total = CodeCharactersFor(1 + digits + static_cast<std::size_t>(length) + kCrcBytes);
        }
    }
    if (total != 0 && characters.size() == total)
        return characters;
    const std::string of = total ? " of its " + std::to_string(total) : std::string();
    // Stopping before the end of the text means a foreign character was met; otherwise the text
    // ran out.
    if (at < text.size())
        throw Failure{"The costume code holds " + Quoted(text, at) + " after " + std::to_string(characters.size()) +
                      of + " characters, which no costume code holds: it was changed or cut on the way. "
                           "Copy it again from where it was shared."};
    throw Failure{"The costume code is cut short: it ends after " + std::to_string(characters.size()) + of +
                  " characters. Copy all of it, up to its last character."};
}

// Checks one record of a code and readies it to become a slot.
json ReadyRecord(json record, std::size_t index, bool withoutPictures)
{
    const std::string which = "costume " + std::to_string(index + 1) + " of the code";
    if (!record.is_object())
        throw Failure{"The costume code is not sound: " + which + " is not a costume record."};
    const auto thumbnail = record.find(kThumbnailMember);
    // A missing thumbnail gets the placeholder only in a code marked without pictures; a null
    // thumbnail stays null either way.
    if (thumbnail == record.end()) {
        if (withoutPictures)
            record[kThumbnailMember] = PlaceholderThumbnailText();
    } else if (!thumbnail->is_string() && !thumbnail->is_null()) {
        throw Failure{"The costume code is not sound: the picture of " + which + " is not a text."};
    }
    const auto parameters = record.find("costumeParameter");
    if (parameters != record.end() && !parameters->is_object() && !parameters->is_null())
        throw Failure{"The costume code is not sound: the parameters of " + which + " are not an object."};
    NormaliseCharacterKind(record);
    return record;
}

std::vector<json> ReadRecords(std::string_view text)
{
    const std::size_t start = FindCode(text);
    const std::string characters = CollectCharacters(text, start);
    const std::optional<std::string> bytes = DecodeCodeAlphabet(characters);
    // At least a flag byte and one length byte must come before the checksum.
    if (!bytes || bytes->size() < kCrcBytes + 2)
        throw Failure{Damaged("a character in it was changed")};
    const std::string_view body(bytes->data(), bytes->size() - kCrcBytes);
    std::uint32_t stored = 0;
    for (std::size_t i = 0; i < kCrcBytes; ++i)
        stored = stored << 8 | static_cast<unsigned char>((*bytes)[body.size() + i]);
    // The checksum is checked before any other field is trusted, so a changed character is
    // reported as damage rather than as a wrong flag or length.
    if (stored != Crc(Header(), body))
        throw Failure{Damaged("its checksum does not match, so a character in it was changed")};

    const auto flags = static_cast<unsigned char>(body[0]);
    // Any bit other than kWithoutPictures means a feature this version does not know.
    if (flags & ~kWithoutPictures)
        throw Failure{"The costume code is not sound: it asks for something this version does not know."};
    std::uint64_t length = 0;
    std::size_t digits = 0;
    // The length must cover exactly the rest of the body, so missing and extra bytes are both
    // rejected.
    if (!ReadLength(body.substr(1), length, digits) || 1 + digits + length != body.size())
        throw Failure{"The costume code is not sound: its length is wrong."};
    std::string packed;
    if (!Inflate(body.substr(1 + digits), packed, kMaxCostumeCodeRecordBytes))
        throw Failure{"The costume code is not sound: its costumes do not unpack, or unpack to more than " +
                      std::to_string(kMaxCostumeCodeRecordBytes / (1024 * 1024)) + " MB."};
    // The nesting depth is measured on the unpacked text before it is parsed.
    if (JsonNestingDepth(packed) > kMaxParametersDepth)
        throw Failure{"The costume code is not sound: its costumes are nested deeper than " +
                      std::to_string(kMaxParametersDepth) + " levels."};
    // With exceptions off, invalid JSON yields a discarded value; that value is not an array, so
    // it fails the check below.
    json parsed = json::parse(packed, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (!parsed.is_array() || parsed.empty())
        throw Failure{"The costume code is not sound: it holds no list of costumes."};
    std::vector<json> records;
    records.reserve(parsed.size());
    for (std::size_t i = 0; i < parsed.size(); ++i)
        records.push_back(ReadyRecord(std::move(parsed[i]), i, flags & kWithoutPictures));
    return records;
}

} // namespace

std::string MakeCostumeCode(const std::vector<json>& records, bool withPicture)
{
    json list = json::array();
    for (const json& record : records) {
        json copy = record;
        // Only object records lose their thumbnail; other records are kept as they are, and the
        // flag byte tells the reader which case applies.
        if (!withPicture && copy.is_object())
            copy.erase(kThumbnailMember);
        list.push_back(std::move(copy));
    }
    const std::string text = list.dump();
    // A code no reader would take is not made.
    if (text.size() > kMaxCostumeCodeRecordBytes)
        throw std::runtime_error("The costumes are too large for one costume code (more than " +
                                 std::to_string(kMaxCostumeCodeRecordBytes / (1024 * 1024)) +
                                 " MB): choose fewer slots, or copy the code without pictures.");
    const std::string packed = Deflate(text);

    std::string body(1, static_cast<char>(withPicture ? 0 : kWithoutPictures));
    // The length is written 7 bits at a time, lowest first, with the top bit set while more
    // follow, which is the form ReadLength reads. Example: 300 becomes 0xAC 0x02.
    for (std::uint64_t length = packed.size();; length >>= 7) {
        body.push_back(static_cast<char>((length & 0x7F) | (length >= 0x80 ? 0x80 : 0)));
        if (length < 0x80)
            break;
    }
    body += packed;
    // The CRC covers the header plus flag, length and packed data, and is appended most
    // significant byte first, matching how ReadRecords rebuilds `stored`.
    const std::uint32_t crc = Crc(Header(), body);
    for (int shift = 24; shift >= 0; shift -= 8)
        body.push_back(static_cast<char>(crc >> shift & 0xFF));
    return Header() + "-" + EncodeCodeAlphabet(body);
}

std::string MakeCostumeCode(const CostumeSaveData& data, const std::vector<std::string>& keys, bool withPicture)
{
    std::vector<json> records;
    records.reserve(keys.size());
    for (const std::string& key : keys) {
        // The first unknown key throws, so no code is made; a key given twice gives two records.
        if (!data.dictionary.is_object() || !data.dictionary.contains(key))
            throw std::runtime_error("No costume slot named " + SlotLabel(key));
        // at() returns a reference that is copied here, so erasing the thumbnail leaves the save
        // data unchanged.
        json record = data.dictionary.at(key);
        if (!withPicture && record.is_object())
            record.erase(kThumbnailMember); // before the thumbnail's text is copied out
        DetachThumbnail(data, record);
        records.push_back(std::move(record));
    }
    return MakeCostumeCode(records, withPicture);
}

bool ReadCostumeCode(std::string_view text, std::vector<json>& records, std::string& why)
{
    try {
        // An oversized text is rejected before the prefix is searched.
        if (text.size() > kMaxCostumeCodeTextBytes)
            throw Failure{"The text is too long to be a costume code: it holds more than " +
                          std::to_string(kMaxCostumeCodeTextBytes / (1024 * 1024)) + " MB."};
        // `records` is assigned only on success; on failure it keeps its earlier contents and
        // `why` holds the message.
        records = ReadRecords(text);
        return true;
    } catch (const Failure& failure) {
        why = failure.why;
    } catch (const std::bad_alloc&) {
        why = "There is not enough memory to read the costume code.";
    } catch (const std::exception& error) {
        why = CutForDisplay("The costume code is not sound: " + std::string(error.what()));
    }
    return false;
}
