/*
 * Encodes a thumbnail marker as a 24-byte JSON binary value with its own subtype. The marker holds
 * the loaded-text number, the offset and the size as little-endian 64-bit words, and this file
 * resolves it back into a view of the document's loaded text. TextOf is where markers are read.
 * ThumbnailText and DetachThumbnail go through it, so a marker whose number, offset or size does
 * not fit the document gives nothing.
 */
#include "core/savefile/ThumbnailText.h"

#include <cstring>
#include <string>

namespace {

// The binary subtype that marks a slice, and the marker's bytes: the number
// of the loaded text, the offset and the size, 8 bytes each.
constexpr std::uint8_t kSliceSubtype = 0x54;
constexpr std::size_t kSliceBytes = 24;

// Writes the low byte first, so a marker's bytes are the same on every platform; Get reads them
// back in the same order.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return value;
}

} // namespace

nlohmann::json MakeThumbnailSlice(std::uint64_t text, std::size_t offset, std::size_t size)
{
    std::vector<std::uint8_t> bytes(kSliceBytes);
    Put(bytes, 0, text);
    Put(bytes, 8, offset);
    Put(bytes, 16, size);
    return nlohmann::json::binary(std::move(bytes), kSliceSubtype);
}

bool IsThumbnailSlice(const nlohmann::json& value)
{
    if (!value.is_binary())
        return false;
    const nlohmann::json::binary_t& bytes = value.get_binary();
    // Both the subtype and the exact size must match. A binary value of any other length is not
    // read as a marker.
    return bytes.has_subtype() && bytes.subtype() == kSliceSubtype && bytes.size() == kSliceBytes;
}

std::optional<std::string_view> TextOf(const CostumeSaveData& data, const nlohmann::json& value)
{
    if (value.is_string())
        return std::string_view(value.get_ref<const std::string&>());
    if (!IsThumbnailSlice(value) || !data.loadedText)
        return std::nullopt;
    const nlohmann::json::binary_t& bytes = value.get_binary();
    const std::uint64_t offset = Get(bytes, 8);
    const std::uint64_t size = Get(bytes, 16);
    const std::string& text = *data.loadedText;
    // The size test is written as size > text.size() - offset so it cannot overflow. With a
    // 100-byte text, offset 90 and size 20 fail, while offset 90 and size 10 give bytes 90 to 99.
    if (Get(bytes, 0) != data.loadedTextNumber || offset > text.size() || size > text.size() - offset)
        return std::nullopt;
    return std::string_view(text).substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

std::optional<std::string_view> ThumbnailText(const CostumeSaveData& data, const nlohmann::json& record)
{
    if (!record.is_object())
        return std::nullopt;
    const auto member = record.find(kThumbnailMember);
    if (member == record.end())
        return std::nullopt;
    return TextOf(data, *member);
}

void DetachThumbnail(const CostumeSaveData& data, nlohmann::json& record)
{
    if (!record.is_object())
        return;
    const auto member = record.find(kThumbnailMember);
    if (member == record.end() || !IsThumbnailSlice(*member))
        return;
    // A marker of no known text would mean nothing in any document: it
    // becomes null, as a record without a thumbnail is shown.
    const std::optional<std::string_view> text = TextOf(data, *member);
    *member = text ? nlohmann::json(std::string(*text)) : nlohmann::json(nullptr);
}
