/*
 * Flattens a message into one status line: control characters become blanks, and overlong text is
 * cut.
 */
#include "gui/StatusLineText.h"

wxString StatusLineText(const wxString& text)
{
    wxString line;
    // A 301-character text keeps its first 300 characters plus the ellipsis; one of exactly 300
    // stays whole.
    const bool cut = text.length() > kStatusLineLength;
    for (wxString::const_iterator it = text.begin(); it != text.end() && line.length() < kStatusLineLength; ++it) {
        const wxUniChar c = *it;
        line += (c < 0x20 || c == 0x7f) ? wxUniChar(' ') : c;
    }
    if (cut)
        line += wxString::FromUTF8("\xE2\x80\xA6");
    return line;
}
