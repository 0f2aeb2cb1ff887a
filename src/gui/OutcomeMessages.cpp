/*
 * Shows the message box for a document outcome that failed, and both the box and the status line
 * for an image error.
 */
#include "gui/OutcomeMessages.h"

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "gui/TextConversion.h"

bool ShowFailure(const DocumentOutcome& outcome)
{
    switch (outcome.result) {
    case DocumentOutcome::Result::SlotLimit:
        wxMessageBox("Max Slot Reached", "Message", wxOK | wxCENTRE);
        return true;
    case DocumentOutcome::Result::TooLarge:
        wxMessageBox(FromUtf8Lossy(outcome.why), "File Too Large", wxOK | wxICON_ERROR | wxCENTRE);
        return true;
    case DocumentOutcome::Result::Failed:
        wxMessageBox(FromUtf8Lossy(outcome.why), "Exception Caught", wxOK | wxICON_ERROR);
        return true;
    // Results without a case here, success included, show nothing and return false, so callers
    // still check Done() before going on.
    default:
        return false;
    }
}

void ShowPictureError(wxFrame* frame, const wxString& text)
{
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR);
    wxLogStatus(frame, "%s", text);
}
