#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// Base64 PNG text to a bitmap. Shows "Failed to load image." and returns an
// empty bitmap when the text is not strict Base64, not a PNG, or a PNG whose
// header declares more than kMaxThumbnailSide pixels on a side (or none); the
// size is checked before anything is decoded. Never throws.
wxBitmap DecodeThumbnail(const wxString& base64Text);

// The same without the box: an empty bitmap tells the caller to report
// kThumbnailFailure its own way.
extern const char* const kThumbnailFailure;
wxBitmap DecodeThumbnailQuietly(const wxString& base64Text);
