/*
 * Gives the document's path as display text, converting its UTF-8 form lossily.
 */
#include "gui/DocumentPath.h"

#include "core/document/CostumeDocument.h"
#include "gui/TextConversion.h"

wxString DocumentPath(const CostumeDocument& document)
{
    return FromUtf8Lossy(document.Path().u8string());
}
