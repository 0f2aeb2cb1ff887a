/*
 * Shows a caught exception in an error dialog, with a standard exception's message read as UTF-8
 * and any other exception as unknown.
 */
#include "app/ExceptionMessage.h"

#include <wx/msgdlg.h>

#include "app/TextConversion.h"

void ShowExceptionMessage(std::exception_ptr e)
{
    if (!e)
        return;
    wxString message;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        message = FromUtf8Lossy(error.what());
    } catch (...) {
        message = "Unknown error";
    }
    wxMessageBox(message, "Exception Caught", wxOK | wxICON_ERROR);
}
