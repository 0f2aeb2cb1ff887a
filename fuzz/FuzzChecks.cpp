/*
 * Implements each fuzz target's check as a function that returns a fault description, or nothing
 * when the input was handled correctly. Save files and costume pictures both end in
 * CheckRoundTrip, which serialises a loaded document, loads the text again through Load and
 * compares the two with Differs. A picture is first stored in a one-slot document so that it takes
 * the same path. Base64 output is checked against ReferenceDecode, a strict decoder kept here, and
 * PNG headers against LodePNG's header reader. CheckFuzzInput picks the check by target name;
 * "picture" repairs chunk CRCs first and runs two checks on the repaired bytes.
 */
#include "FuzzChecks.h"

#include <exception>
#include <stdexcept>

#include <lodepng.h>
#include <nlohmann/json.hpp>

#include "core/savefile/LoadCostumeSave.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"
#include "core/savefile/ThumbnailText.h"
#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "core/picture/PngHeader.h"
#include "core/picture/ThumbnailDecoder.h"

using nlohmann::json;

namespace {

// Loads a document the way the editor does; nothing, with the reason in
// `why`, when it is refused or cannot be decoded.
std::optional<CostumeSaveData> Load(const std::string& text, std::string& why)
{
    LoadProblem problem;
    // A temporary copy is handed to the loader, so the caller's `text` is never given away and
    // stays available for comparison.
    std::optional<LoadedCostumeSave> save = LoadCostumeSaveText(std::string(text), problem);
    if (!save) {
        why = problem.OneLine();
        return std::nullopt;
    }
    // Each slot name is passed through SlotLabel and the result is discarded, so the labelling
    // code also runs on fuzzed names and any crash in it is caught.
    for (const std::string& name : save->slotNames)
        SlotLabel(name);
    return std::move(save->data);
}

// The records with their thumbnails as strings: two loads of one text keep
// them in texts of their own.
json Detached(const CostumeSaveData& data)
{
    // Works on a copy, so `data` is unchanged. A dictionary that is not an object, such as the
    // null one in the seeds, is compared as it is.
    json dictionary = data.dictionary;
    if (dictionary.is_object())
        for (json& record : dictionary)
            DetachThumbnail(data, record);
    return dictionary;
}

// Reports the first member that differs, in the order version, detached dictionary, other inner
// members, other outer members, other values; nothing when all are equal.
std::optional<std::string> Differs(const CostumeSaveData& a, const CostumeSaveData& b)
{
    if (a.saveFileVersion != b.saveFileVersion)
        return "saveFileVersion " + std::to_string(a.saveFileVersion) + " became " +
               std::to_string(b.saveFileVersion);
    if (Detached(a) != Detached(b))
        return std::string("the dictionary changed");
    if (a.otherInnerMembers != b.otherInnerMembers)
        return std::string("the other inner members changed");
    if (a.otherOuterMembers != b.otherOuterMembers)
        return std::string("the other outer members changed");
    if (a.otherValues != b.otherValues)
        return std::string("the other values changed");
    return std::nullopt;
}

// Writes an accepted document and reads it back, as a save and the next load do.
std::optional<std::string> CheckRoundTrip(const CostumeSaveData& first)
{
    std::string written;
    try {
        written = SerialiseSaveFile(first);
    } catch (const std::exception& error) {
        // A document the loader accepted must also be writable, so an exception here counts as a
        // fault rather than a refusal.
        return std::string("an accepted document cannot be written: ") + error.what();
    }
    std::string why;
    const std::optional<CostumeSaveData> second = Load(written, why);
    if (!second)
        return "the written file cannot be read again: " + why;
    if (const auto difference = Differs(first, *second))
        return "writing and reading again changed the document: " + *difference;
    // The second text must match the first byte for byte, so writing becomes stable after one
    // round trip.
    if (SerialiseSaveFile(*second) != written)
        return std::string("writing the document a second time gives another text");
    return std::nullopt;
}

// Maps a character of the standard alphabet to 0..63. Every other character, '=' included, gives
// -1, so URL-safe '-' and '_' are refused.
int ReferenceValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// RFC 4648 decoding, written for clarity rather than speed.
std::optional<std::string> ReferenceDecode(const std::string& text)
{
    // Padding is mandatory: a text whose length is not a multiple of four is refused.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        unsigned bits = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int value = ReferenceValue(c);
            // '=' counts only in positions 2 and 3 of the last group. After the first '=', any
            // other character is refused. "QQ=A" fails at the 'A', and "Q=A=" fails because '=' at
            // position 1 maps to -1.
            if (c == '=' && last && j >= 2) {
                ++padding;
                value = 0;
            } else if (value < 0 || padding > 0) {
                return std::nullopt;
            }
            // Packs four 6-bit values into 24 bits. For "QQ==" (Q is 16), the bits are 0x410000,
            // so the bytes are 0x41, 0, 0.
            bits = (bits << 6) | static_cast<unsigned>(value);
        }
        const char bytes[3] = {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8), static_cast<char>(bits)};
        // Bits below the last byte must be zero in the canonical form.
        if ((padding == 1 && (bits & 0xFF) != 0) || (padding == 2 && (bits & 0xFFFF) != 0))
            return std::nullopt;
        // Drops one byte per '='. In the "QQ==" example, only 'A' is appended.
        out.append(bytes, 3 - padding);
    }
    return out;
}

} // namespace

std::optional<std::string> CheckSaveFileBytes(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<CostumeSaveData> first = Load(text, why);
    if (!first)
        return std::nullopt; // refused with a reason: what must happen to a bad file
    return CheckRoundTrip(*first);
}

std::optional<std::string> CheckBase64(const std::uint8_t* data, std::size_t size)
{
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    // Narrows to the encoder's 32-bit length. If the value changed in the cast, the input is
    // skipped.
    if (length != size)
        return std::nullopt; // the encoder takes 32-bit lengths; fuzz inputs never come near
    const std::string text = EncodeBase64(data, length);
    // Every three bytes, or fewer at the end, give four characters. For example, 4 bytes give
    // (4+2)/3*4 = 8, and 0 bytes give an empty text.
    if (text.size() != (size + 2) / 3 * 4)
        return "encoded length " + std::to_string(text.size()) + " for " + std::to_string(size) + " bytes";
    const std::optional<std::string> decoded = ReferenceDecode(text);
    if (!decoded)
        return "not canonical standard Base64: " + text.substr(0, 64);
    if (*decoded != std::string(reinterpret_cast<const char*>(data), size))
        return std::string("decodes to other bytes");
    return std::nullopt;
}

std::optional<std::string> CheckPngHeader(const std::uint8_t* data, std::size_t size)
{
    const std::optional<PngSize> ours = ReadPngSize(data, size);
    const bool acceptable = IsPngSizeAcceptable(data, size);
    // When IsPngSizeAcceptable says yes, ReadPngSize must give a size of 1..kMaxThumbnailSide on
    // each side.
    if (acceptable && !(ours && ours->width >= 1 && ours->height >= 1 && ours->width <= kMaxThumbnailSide &&
                        ours->height <= kMaxThumbnailSide))
        return std::string("acceptable without an acceptable size");

    unsigned width = 0, height = 0;
    LodePNGState state;
    // The LodePNG state is initialised before the inspect call and cleaned up right after it, so
    // every call releases what it used.
    lodepng_state_init(&state);
    const unsigned error = lodepng_inspect(&width, &height, &state, data, size);
    lodepng_state_cleanup(&state);
    // Agreement is required only where LodePNG reads the header. Where LodePNG refuses it,
    // ReadPngSize may return anything.
    if (error == 0) {
        if (!ours)
            return std::string("LodePNG reads a header where ReadPngSize sees none");
        if (ours->width != width || ours->height != height)
            return "ReadPngSize gives " + std::to_string(ours->width) + "x" + std::to_string(ours->height) +
                   ", LodePNG " + std::to_string(width) + "x" + std::to_string(height);
    }
    return std::nullopt;
}

std::optional<std::string> CheckCostumePicture(const std::uint8_t* data, std::size_t size)
{
    const std::string_view png(reinterpret_cast<const char*>(data), size);
    CostumePictureTexts texts;
    std::string error;
    try {
        if (!ReadCostumePicture(png, texts, error))
            return error.empty() ? std::optional<std::string>("refused without a reason") : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt; // a text that does not convert: shown as an exception
    }
    // Any value other than an object or null is a fault.
    if (!texts.parameters.is_object() && !texts.parameters.is_null())
        return std::string("the parameters are neither an object nor null");
    if (texts.thumbnail.size() > kMaxPictureTextBytes)
        return "a thumbnail of " + std::to_string(texts.thumbnail.size()) + " bytes passed the cap";

    // Builds the smallest one-slot document: version 1 and record "Player000" with allowR15Mode
    // false and empty parameters. The picture's texts are then moved into that record.
    CostumeSaveData document;
    document.saveFileVersion = 1;
    document.dictionary = json::object();
    json& record = document.dictionary["Player000"];
    record = {{"allowR15Mode", false}, {"costumeParameter", json::object()}};
    try {
        ApplyCostumePicture(record, std::move(texts));
    } catch (const std::exception& error) {
        return std::string("an accepted picture cannot be stored in a slot: ") + error.what();
    }
    return CheckRoundTrip(document);
}

std::optional<std::string> CheckThumbnailBytes(const std::uint8_t* data, std::size_t size)
{
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    if (length != size)
        return std::nullopt;
    // The bytes are Base64-encoded first, so they go through the same text check that a stored
    // slot's thumbnail does.
    const ThumbnailCheck checked = CheckThumbnailText(EncodeBase64(data, length));
    std::string why;
    const std::optional<ThumbnailPicture> picture = DecodeThumbnailPng(checked, why);
    // A refusal must carry a reason, and a success must carry none.
    if (!picture)
        return why.empty() ? std::optional<std::string>("a thumbnail refused without a reason") : std::nullopt;
    if (!why.empty())
        return "a decoded thumbnail with a reason: " + why;
    // The header's declared size must be known and must equal the decoded size.
    if (!checked.size || picture->width != checked.size->width || picture->height != checked.size->height)
        return std::string("a thumbnail decoded to another size than its header declares");
    if (picture->width > kMaxThumbnailSide || picture->height > kMaxThumbnailSide)
        return std::string("a thumbnail past the bound was decoded");
    // Four bytes per pixel: a 200x320 thumbnail needs 256000 bytes.
    if (picture->rgba.size() != std::size_t{picture->width} * picture->height * 4)
        return std::string("a thumbnail's pixels do not fill its size");
    return std::nullopt;
}

std::string WithChunkCrcsFixed(const std::uint8_t* data, std::size_t size)
{
    std::string png(reinterpret_cast<const char*>(data), size);
    auto* bytes = reinterpret_cast<unsigned char*>(png.data());
    // The first 8 bytes are left untouched whatever they hold.
    std::size_t at = 8; // after the signature
    // Each chunk needs at least 12 bytes for its length, type and CRC; a shorter tail is copied
    // unchanged.
    while (at + 12 <= size) {
        // Chunk lengths are big-endian. Since at + 12 <= size, the subtraction on the next line
        // cannot wrap.
        const std::size_t length = (std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) |
                                   (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        // A chunk whose data runs past the end stops the walk, leaving it and everything after it
        // as it was.
        if (length > size - at - 12)
            break;
        // The CRC covers the 4 type bytes and the data, and is written big-endian right after the
        // data.
        const unsigned crc = lodepng_crc32(bytes + at + 4, length + 4);
        unsigned char* out = bytes + at + 8 + length;
        out[0] = static_cast<unsigned char>(crc >> 24);
        out[1] = static_cast<unsigned char>(crc >> 16);
        out[2] = static_cast<unsigned char>(crc >> 8);
        out[3] = static_cast<unsigned char>(crc);
        // Moves to the next chunk. An empty chunk such as IEND advances by 12 bytes.
        at += length + 12;
    }
    return png;
}

// Accepts the names in kFuzzTargets and throws std::invalid_argument for any other name.
std::optional<std::string> CheckFuzzInput(const std::string& target, const std::string& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (target == "savefile")
        return CheckSaveFileBytes(data, bytes.size());
    if (target == "base64")
        return CheckBase64(data, bytes.size());
    if (target == "pngheader")
        return CheckPngHeader(data, bytes.size());
    if (target == "picture") {
        const std::string fixed = WithChunkCrcsFixed(data, bytes.size());
        const auto* fixedData = reinterpret_cast<const std::uint8_t*>(fixed.data());
        // The thumbnail check runs first on the repaired bytes. The costume-picture check runs
        // only when the thumbnail check found no fault.
        if (auto fault = CheckThumbnailBytes(fixedData, fixed.size()))
            return fault;
        return CheckCostumePicture(fixedData, fixed.size());
    }
    throw std::invalid_argument("no fuzz target named " + target);
}
