#pragma once

// The commands of costume-tool that write or read costume pictures.

#include <string>

#include <nlohmann/json.hpp>

#include "cli/CommandSupport.h"

int RunExport(const CommandContext& context);
// Builds the pictures on worker threads, one for each core. They run only
// inside this call, read only the loaded document and write only their own
// results, and are joined before it returns, also when it throws.
int RunExportAll(const CommandContext& context);
int RunImport(const CommandContext& context);

// The picture the editor would export for a record, built without a window:
// the thumbnail decoded by the PNG library and encoded again as the base
// image. False with `error` saying why the slot cannot be exported.
bool BuildPictureForRecord(const nlohmann::json& record, std::string& picture, std::string& error);

// A costume picture file is read whole; anything larger is not one.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 256u * 1024 * 1024;
