#pragma once

// costume-tool check: whether the editor accepts a save file, and which of its
// slots it would fail to show; as lines for people or, with --json, as one
// JSON object for scripts.

#include "cli/CommandSupport.h"

int RunCheck(const CommandContext& context);
