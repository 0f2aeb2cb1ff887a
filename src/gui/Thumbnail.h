#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// Base64 PNG text to a bitmap, through the core's one thumbnail decoder
// (core/picture/ThumbnailDecoder.h: strict Base64, the PNG header's size
// checked before anything is decoded, at most kMaxThumbnailSide pixels a
// side); wx only paints the pixels. Never throws and never shows anything: an
// empty bitmap tells the caller to report kThumbnailFailure its own way.
wxBitmap DecodeThumbnailQuietly(const wxString& base64Text);

extern const char* const kThumbnailFailure;

// The box a shown slot's picture that cannot be decoded brings up.
void ShowThumbnailFailure();
