#include "view/Thumbnail.h"

#include <wx/base64.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>

wxBitmap DecodeThumbnail(const wxString& base64Text)
{
    const wxScopedCharBuffer ascii = base64Text.ToAscii('_');
    const wxMemoryBuffer png = wxBase64Decode(ascii.data(), ascii.length(), wxBase64DecodeMode_Strict);

    wxImage image;
    if (!png.IsEmpty()) {
        // The box below is the only report; the image handler's own log
        // messages would pop up a second dialog.
        wxLogNull quiet;
        wxMemoryInputStream stream(png.GetData(), png.GetDataLen());
        image.LoadFile(stream, wxBITMAP_TYPE_PNG, -1);
    }
    if (!image.IsOk()) {
        wxMessageBox("Failed to load image.", "Error", wxOK | wxICON_ERROR);
        return wxBitmap();
    }
    return wxBitmap(image);
}
