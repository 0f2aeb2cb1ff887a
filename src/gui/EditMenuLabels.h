#pragma once

// The Edit menu's texts that follow the edit history: "&Undo Delete Slot",
// "&Redo ...", and the notice that old steps were given up.

#include <wx/string.h>

class EditHistory;

wxString UndoMenuLabel(const EditHistory& history);
wxString RedoMenuLabel(const EditHistory& history);
wxString DroppedStepsMenuLabel(const EditHistory& history);
