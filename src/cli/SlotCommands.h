#pragma once

// The commands of costume-tool that change the slot list of a save file:
// add (new slots from costume pictures), remove, move and transfer. Each runs
// the editor's own operation of the costume document and writes the file as
// the editor's Save does: through the safe writer, after the safety copy,
// never over a file this user may not write or another program changed.

#include "cli/CommandSupport.h"

int RunAdd(const CommandContext& context);
int RunRemove(const CommandContext& context);
int RunMove(const CommandContext& context);
int RunTransfer(const CommandContext& context);
