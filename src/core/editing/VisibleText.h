#pragma once

// Labels that show a stored text on one readable line.

#include <cstddef>
#include <string>

#include "core/savefile/SlotNaming.h"

// The text with its control characters made visible, as slot labels show
// them: a line break as \n, every other one as \xNN. Cut after maxBytes (on a
// character boundary) with an ellipsis: GTK lays out every character it is
// given, and a line break would make the row several lines high. Only for
// showing; the stored text keeps its real characters.
std::string VisibleText(const std::string& text, std::size_t maxBytes = kMessageLength);
