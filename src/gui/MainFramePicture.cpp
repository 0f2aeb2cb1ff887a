/*
 * Reports a picture failure in a modal box, then repeats it on the frame's status line.
 */
#include "gui/MainFramePicture.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/frame.h>

void ShowPictureError(wxFrame* frame, const wxString& text)
{
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR);
    wxLogStatus(frame, "%s", text);
}
