#include "gui/ExceptionMessage.h"

#include <wx/msgdlg.h>

#include "gui/TextConversion.h"

wxString ExceptionText(std::exception_ptr e, std::size_t maxBytes)
{
    if (!e)
        return "Unknown error";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        // A parse error quotes the bad token whole: from a hostile file that
        // can be megabytes, which a message box would take gigabytes to lay out.
        return FromUtf8Lossy(CutForDisplay(error.what(), maxBytes));
    } catch (...) {
        return "Unknown error";
    }
}

void ShowExceptionMessage(std::exception_ptr e)
{
    if (!e)
        return;
    wxMessageBox(ExceptionText(e), "Exception Caught", wxOK | wxICON_ERROR);
}
