#pragma once

// The commands of costume-tool that write or read costume pictures.

#include <string>

#include <nlohmann/json.hpp>

#include "cli/CommandSupport.h"

int RunExport(const CommandContext& context);
int RunExportAll(const CommandContext& context);
int RunImport(const CommandContext& context);

// The picture the editor would export for a record, built without a window:
// the thumbnail decoded by the PNG library and encoded again as the base
// image. False with `error` saying why the slot cannot be exported.
bool BuildPictureForRecord(const nlohmann::json& record, std::string& picture, std::string& error);
