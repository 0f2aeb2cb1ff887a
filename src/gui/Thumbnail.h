#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// Base64 PNG text to a bitmap, through the core's one thumbnail decoder
// (core/picture/ThumbnailDecoder.h: strict Base64, the PNG header's size
// checked before anything is decoded, at most kMaxThumbnailSide pixels a
// side); wx only paints the pixels. Shows "Failed to load image." and returns
// an empty bitmap when the decoder refuses the text. Never throws.
wxBitmap DecodeThumbnail(const wxString& base64Text);

// The same without the box: an empty bitmap tells the caller to report
// kThumbnailFailure its own way.
extern const char* const kThumbnailFailure;
wxBitmap DecodeThumbnailQuietly(const wxString& base64Text);
