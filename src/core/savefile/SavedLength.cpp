#include "core/savefile/SavedLength.h"

#include "core/savefile/SaveFile.h"
#include "core/savefile/SaveCopy.h"
#include "core/savefile/ThumbnailText.h"

using nlohmann::json;

namespace {

// The saved text nests the inner layer in a string of the outer one, so each
// quote and backslash the inner layer prints takes one more backslash.
std::uint64_t NestedLength(const std::string& printed)
{
    std::uint64_t length = printed.size();
    for (const char c : printed)
        length += c == '"' || c == '\\';
    return length;
}

// A string as the JSON library prints it (quotes, escapes, UTF-8 kept as it
// is), then nested.
std::uint64_t NestedStringLength(const std::string& text)
{
    std::uint64_t length = 4; // \"...\"
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            length += 4; // \\\" and \\\\ .
        else if (c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
            length += 3; // \\n
        else if (byte < 0x20)
            length += 7; // \\u0001
        else
            length += 1;
    }
    return length;
}

std::uint64_t NestedValueLength(const json& value)
{
    switch (value.type()) {
    case json::value_t::object: {
        std::uint64_t length = 2 + (value.empty() ? 0 : value.size() - 1);
        for (const auto& member : value.items())
            length += NestedStringLength(member.key()) + 1 + NestedValueLength(member.value());
        return length;
    }
    case json::value_t::array: {
        std::uint64_t length = 2 + (value.empty() ? 0 : value.size() - 1);
        for (const json& element : value)
            length += NestedValueLength(element);
        return length;
    }
    case json::value_t::string:
        return NestedStringLength(value.get_ref<const std::string&>());
    default:
        return NestedLength(value.dump());
    }
}

} // namespace

std::uint64_t SavedRecordLength(const CostumeSaveData& data, const json& record)
{
    // A thumbnail left in the loaded text is printed from there, as it lies.
    const auto thumbnail = record.is_object() ? record.find(kThumbnailMember) : record.end();
    if (thumbnail == record.end() || !IsThumbnailSlice(*thumbnail))
        return NestedValueLength(record);
    const auto slice = TextOf(data, *thumbnail);
    if (!slice)
        return NestedValueLength(record);
    std::uint64_t length = 2 + record.size() - 1;
    for (auto member = record.begin(); member != record.end(); ++member) {
        length += NestedStringLength(member.key()) + 1;
        length += member == thumbnail ? slice->size() + 4 : NestedValueLength(member.value());
    }
    return length;
}

std::uint64_t SavedFrameLength(const CostumeSaveData& data, std::size_t slots)
{
    // The file around an empty list, which prints as null, less that null.
    CostumeSaveData frame;
    frame.saveFileVersion = data.saveFileVersion;
    frame.otherInnerMembers = data.otherInnerMembers;
    frame.otherOuterMembers = data.otherOuterMembers;
    frame.otherValues = data.otherValues;
    std::uint64_t length = SerialiseSaveFileInListOrder(frame, {}).size() - 4;
    if (slots == 0)
        return length + 4;
    // {\"Player000\":record,...}
    length += 2 + slots - 1;
    for (std::size_t i = 0; i < slots; ++i)
        length += PlayerSlotName(i).size() + 4 + 1;
    return length;
}

std::uint64_t SavedTextLength(const CostumeSaveData& data, const std::vector<std::string>& listedKeys)
{
    std::uint64_t length = SavedFrameLength(data, listedKeys.size());
    for (const std::string& key : listedKeys)
        length += SavedRecordLength(data, data.dictionary.at(key));
    return length;
}
