// MainFrame: exporting the shown slot as a costume picture.

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "gui/ExceptionMessage.h"
#include "gui/FileDialogs.h"
#include "gui/MainFrame.h"
#include "gui/SlotListView.h"
#include "gui/TextConversion.h"
#include "gui/ThumbnailView.h"
#include "core/files/SafeFileWrite.h"
#include "core/savefile/SlotNaming.h"
#include "core/picture/CostumePicture.h"
#include "gui/OutcomeMessages.h"

void MainFrame::OnButtonExportCostume(wxCommandEvent&)
{
    const std::vector<std::size_t> rows = m_slots->SelectedRows();
    if (rows.size() > 1) {
        ExportSlots(rows);
        return;
    }
    // The button is enabled only while a slot is shown; a stale key must not
    // lead to a lookup that adds a record.
    const std::string shownKey = m_slots->ShownKey();
    if (!m_exportButton->IsEnabled() || !m_document.Record(shownKey))
        return;

    FileDialogRequest request;
    request.parent = this;
    request.message = "Export Costume To";
    request.defaultDir = StartFolderForPictures();
    request.defaultFile = FromUtf8(PictureFileName(ToUtf8(m_slots->ShownName())));
    request.wildcard = "PNG File (*.png)|*.png*|All Files (*.*)|*.*";
    request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    const wxString path = AskForFile(request);
    if (path.empty())
        return;
    RememberPictureFolder(path);
    wxLogStatus(this, "Attempting to export to %s", path);

    // The whole picture is made in memory and written once, so a failure on
    // the way leaves the chosen file as it was.
    try {
        wxMemoryOutputStream stream;
        const wxBitmap& thumbnail = m_thumbnail->Bitmap();
        if (!thumbnail.IsOk() || !thumbnail.ConvertToImage().SaveFile(stream, wxBITMAP_TYPE_PNG)) {
            ShowPictureError(this, "Export Failed");
            return;
        }
        wxLogStatus(this, "Exported Base Image");
        std::string basePng(static_cast<std::size_t>(stream.GetLength()), '\0');
        stream.CopyTo(basePng.data(), basePng.size());

        BaseImage image;
        std::string error;
        if (!DecodeBaseImage(basePng, image, error)) {
            ShowPictureError(this, FromUtf8Lossy(error));
            return;
        }
        wxLogStatus(this, "Embedding properties");
        std::string picture;
        const nlohmann::json* record = m_document.Record(shownKey);
        if (!record)
            return; // the dialogs are modal: nothing can have taken it
        if (!EncodeCostumePicture(image, basePng, *record, picture, error)) {
            ShowPictureError(this, FromUtf8Lossy(error));
            return;
        }
        const SafeWriteResult written = WriteFileSafely(ToFilePath(path), picture);
        if (!written.ok) {
            ShowPictureError(this, "Export Failed: " + FromUtf8Lossy(CutForDisplay(written.error)));
            return;
        }
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        return;
    }
    wxLogStatus(this, "Export Successful");
}
