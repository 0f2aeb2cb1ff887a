#pragma once

// A record's thumbnail (its base64ThumbnailImage member) is most of a save
// file. A record loaded from a file does not copy it: the member holds a
// small marker naming where the text lies in the inner text the document
// keeps (CostumeSaveData::loadedText). A record the editor made or changed
// holds an ordinary string. Everything that reads a thumbnail reads it
// through ThumbnailText, which serves both.
//
// The marker is a JSON binary value, which no JSON text can produce, so no
// file can forge one; it names its text by the number of the document's
// loaded text, so a marker that strays into another document reads as no
// text at all rather than as someone else's characters.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/savefile/CostumeSaveData.h"

inline constexpr const char* kThumbnailMember = "base64ThumbnailImage";

// Shorter thumbnail texts are copied at load: a marker costs about as much as
// a short string, and the pictures worth not copying are tens of kilobytes.
inline constexpr std::size_t kThumbnailSliceMinimum = 16 * 1024;

// The marker for `size` characters at `offset` of the loaded text numbered `text`.
nlohmann::json MakeThumbnailSlice(std::uint64_t text, std::size_t offset, std::size_t size);

// True for a marker (of any document).
bool IsThumbnailSlice(const nlohmann::json& value);

// The text a value stands for: a string's own, or the characters a marker of
// `data` names. Nothing for any other value, and for a marker that is not
// `data`'s. The view lives as long as the value and `data`'s loaded text.
std::optional<std::string_view> TextOf(const CostumeSaveData& data, const nlohmann::json& value);

// The record's thumbnail text: TextOf its base64ThumbnailImage member.
// Nothing when the record is not an object or has no such member.
std::optional<std::string_view> ThumbnailText(const CostumeSaveData& data, const nlohmann::json& record);

// The record as it stands on its own: a marker of `data` in it becomes the
// string it names, so the record may go into another document.
void DetachThumbnail(const CostumeSaveData& data, nlohmann::json& record);
