#pragma once

#include <cstddef>

#include <wx/string.h>

// A message for the status line: one line (control characters become
// blanks), cut after kStatusLineLength characters with an ellipsis. Error
// texts quote outside data, which can be long or hold line breaks.
inline constexpr std::size_t kStatusLineLength = 300;
wxString StatusLineText(const wxString& text);
