/*
 * Reports image errors in a box and on the status line, and swaps an over-long exception message
 * for a shortened copy.
 */
#include "image/MainFramePicture.h"

#include <stdexcept>
#include <string>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/frame.h>

#include "document/SlotNaming.h"

void ShowPictureError(wxFrame* frame, const wxString& text)
{
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR);
    wxLogStatus(frame, "%s", text);
}

std::exception_ptr ReadableException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        const std::string text = error.what();
        // Only a std::exception text longer than kMessageLength is replaced; any other exception
        // comes back as it was.
        if (text.size() > kMessageLength)
            return std::make_exception_ptr(std::runtime_error(CutForDisplay(text)));
    } catch (...) {
    }
    return e;
}
