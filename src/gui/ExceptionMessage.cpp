#include "gui/ExceptionMessage.h"

#include <wx/msgdlg.h>

#include "gui/TextConversion.h"
#include "core/savefile/SlotNaming.h"

void ShowExceptionMessage(std::exception_ptr e)
{
    if (!e)
        return;
    wxString message;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        // A parse error quotes the bad token whole: from a hostile file that
        // can be megabytes, which a message box would take gigabytes to lay out.
        message = FromUtf8Lossy(CutForDisplay(error.what()));
    } catch (...) {
        message = "Unknown error";
    }
    wxMessageBox(message, "Exception Caught", wxOK | wxICON_ERROR);
}
