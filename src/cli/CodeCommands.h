#pragma once

// costume-tool's costume codes: code prints one for slots of a save file
// (add --code, in SlotCommands, reads one).

#include "cli/CommandSupport.h"

int RunCode(const CommandContext& context);
