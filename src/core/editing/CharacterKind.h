#pragma once

// The characterKind rule lives with the costume pictures, which apply it when
// they are written and read; the window includes it by this name too.
#include "core/picture/CharacterKind.h"
