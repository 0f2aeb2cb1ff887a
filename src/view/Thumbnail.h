#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// Base64 PNG text to a bitmap. Shows "Failed to load image." and returns an
// empty bitmap when the text is not strict Base64 or not a PNG; never throws.
wxBitmap DecodeThumbnail(const wxString& base64Text);
