#pragma once

// The commands of costume-tool that write or read costume pictures.

#include <string>

#include <nlohmann/json.hpp>

#include "cli/CommandSupport.h"
#include "cli/ToolPicture.h"

int RunExport(const CommandContext& context);
// Builds the pictures on worker threads, one for each core. They run only
// inside this call, read only the loaded document and write only their own
// results, and are joined before it returns, also when it throws.
int RunExportAll(const CommandContext& context);
int RunImport(const CommandContext& context);

