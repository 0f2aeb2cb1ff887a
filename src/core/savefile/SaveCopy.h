#pragma once

// The copy of a document that a save writes: its slots in list order under
// the names "Player%03d" numbered by list position from 0.

#include <string>
#include <vector>

#include "core/savefile/CostumeSaveData.h"

// "Player%03d" of a list position.
std::string PlayerSlotName(std::size_t position);

// A new document with the same version and kept members as `data` and a
// dictionary rebuilt from `keys` (the slot keys in list order): the record of
// keys[i] under PlayerSlotName(i). No keys give a null dictionary. Records are
// found by key without adding anything; a key that names no record throws.
CostumeSaveData BuildSaveData(const CostumeSaveData& data, const std::vector<std::string>& keys);
