#pragma once

// The costume pictures costume-tool writes: the same pixels and texts as the
// editor's Export, built without a window and compressed through the system's
// zlib (see ZlibCompression.h), so not the same bytes.

#include <string>

#include <nlohmann/json.hpp>

#include "core/savefile/CostumeSaveData.h"

// What keeps the editor from exporting this record, or empty when nothing
// does that can be seen without building the picture. decodePicture: also
// decode the thumbnail, not just check its header.
// `data` is the save the record belongs to, which may hold its thumbnail's text.
std::string ExportProblem(const CostumeSaveData& data, const std::string& name, const nlohmann::json& record,
                          bool decodePicture);

// The picture the editor would export for a record: the thumbnail decoded once
// and encoded again as the base image, then the picture with the three texts.
// False with `error` saying why the slot cannot be exported. Safe to call from
// several threads at once for records nobody changes meanwhile.
bool BuildPictureForRecord(const CostumeSaveData& data, const nlohmann::json& record, std::string& picture,
                           std::string& error);
