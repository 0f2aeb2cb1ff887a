#pragma once

// The thumbnail a slot gets when it comes from a costume code made without
// its picture: a plain grey figure the program draws itself, always the same
// bytes, so that it is known again wherever it is shown.

#include <string>
#include <string_view>

// Its size: a game thumbnail's shape.
inline constexpr unsigned kPlaceholderWidth = 200;
inline constexpr unsigned kPlaceholderHeight = 320;

// The placeholder as a record stores it: Base64 of the PNG.
const std::string& PlaceholderThumbnailText();

// True when a thumbnail text is the placeholder's.
bool IsPlaceholderThumbnail(std::string_view base64Text);
