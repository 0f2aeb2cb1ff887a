#pragma once

// The commands of costume-tool that write or read costume pictures.

#include <string>

#include <nlohmann/json.hpp>

#include "cli/CommandSupport.h"
#include "cli/ToolPicture.h"

int RunExport(const CommandContext& context);
int RunExportAll(const CommandContext& context);
int RunImport(const CommandContext& context);

// A costume picture file is read whole; anything larger is not one.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 256u * 1024 * 1024;
