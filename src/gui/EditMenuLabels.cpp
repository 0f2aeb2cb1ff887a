/*
 * Builds the Edit menu's changing texts from the edit history: Undo and Redo add the step's name
 * when the history gives one and otherwise stay plain; the notice is passed through as it comes.
 */
#include "gui/EditMenuLabels.h"

#include "core/history/EditHistory.h"
#include "gui/TextConversion.h"

wxString UndoMenuLabel(const EditHistory& history)
{
    const char* name = history.UndoName();
    return name ? wxString::Format("&Undo %s", name) : wxString("&Undo");
}

wxString RedoMenuLabel(const EditHistory& history)
{
    const char* name = history.RedoName();
    return name ? wxString::Format("&Redo %s", name) : wxString("&Redo");
}

wxString DroppedStepsMenuLabel(const EditHistory& history)
{
    return FromUtf8(history.DroppedStepsNotice());
}
