#pragma once

// The copy that a save writes, from a document and the list that indexes it.

#include "document/SaveCopy.h"

class wxListBox;

// The document's slots in the list's order under "Player%03d" names; leaves
// the document and the list as they are.
CostumeSaveData BuildSaveData(const CostumeSaveData& data, const wxListBox* list);
