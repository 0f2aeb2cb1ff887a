#pragma once

// The commands of costume-tool that write or read costume pictures.

#include <string>

#include <nlohmann/json.hpp>

#include "cli/CommandSupport.h"
#include "cli/ToolPicture.h"

int RunExport(const CommandContext& context);
int RunExportAll(const CommandContext& context);
int RunImport(const CommandContext& context);

