/*
 * Copies the text for display, escaping control characters, copying UTF-8 sequences whole and
 * ending with an ellipsis once maxBytes are shown.
 */
#include "core/editing/VisibleText.h"

#include <algorithm>
#include <cstdio>

std::string VisibleText(const std::string& text, std::size_t maxBytes)
{
    std::string shown;
    shown.reserve(std::min(text.size(), maxBytes) + 8);
    for (std::size_t i = 0; i < text.size();) {
        // Checked before each character, so the result may pass maxBytes by one escape or
        // sequence; a text of exactly maxBytes shows whole, without ellipsis.
        if (shown.size() >= maxBytes) {
            shown += "\xE2\x80\xA6"; // ellipsis
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            shown += "\\n";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
            ++i;
        } else {
            const std::size_t length = std::min(Utf8SequenceLength(c), text.size() - i);
            shown.append(text, i, length);
            i += length;
        }
    }
    return shown;
}
