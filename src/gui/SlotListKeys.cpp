/*
 * Turns the label SlotLabel makes for a key into wxWidgets display text.
 */
#include "gui/SlotListKeys.h"

#include "core/savefile/SlotNaming.h"
#include "gui/TextConversion.h"

wxString SlotLabelText(const std::string& key)
{
    return FromUtf8(SlotLabel(key));
}
