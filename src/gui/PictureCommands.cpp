/*
 * Exports the shown slot as a PNG with its record embedded, and overwrites the selected slot from
 * such a picture. Export hands a selection of several rows to ExportSeveral. For one slot it turns
 * the thumbnail into PNG bytes in memory, decodes them as a BaseImage, embeds the record with
 * EncodeCostumePicture and writes the result in one step. Overwriting passes the file to the
 * document and, once that is done, calls SlotShow's ShowMain.
 */
#include "gui/PictureCommands.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "core/document/CostumeDocument.h"
#include "core/files/SafeFileWrite.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/SlotNaming.h"
#include "gui/ExceptionMessage.h"
#include "gui/FileDialogs.h"
#include "gui/FileFolders.h"
#include "gui/OutcomeMessages.h"
#include "gui/SlotListView.h"
#include "gui/SlotShow.h"
#include "gui/TextConversion.h"
#include "gui/ThumbnailView.h"

bool PictureCommands::SlotShown(const wxButton* button) const
{
    // A disabled button, or a shown key with no record in the document, means there is nothing on
    // screen to act on.
    return button->IsEnabled() && m_parts.document->Record(m_parts.slots->ShownKey());
}

void PictureCommands::Export()
{
    const std::vector<std::size_t> rows = m_parts.slots->SelectedRows();
    if (rows.size() > 1) {
        ExportSeveral(rows);
        return;
    }
    if (!SlotShown(m_parts.exportPicture))
        return;
    wxFrame* frame = m_parts.frame;
    // The key is read before the dialog, so the record embedded is the one shown when the command
    // began.
    const std::string shownKey = m_parts.slots->ShownKey();

    FileDialogRequest request;
    request.parent = frame;
    request.message = "Export Costume To";
    request.defaultDir = m_folders.ForPictures();
    request.defaultFile = FromUtf8(PictureFileName(ToUtf8(m_parts.slots->ShownName())));
    request.wildcard = "PNG File (*.png)|*.png*|All Files (*.*)|*.*";
    request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    const wxString path = AskForFile(request);
    if (path.empty())
        return;
    // The folder is remembered as soon as a path is chosen, even if the export then fails.
    m_folders.RememberPicture(path);
    wxLogStatus(frame, "Attempting to export to %s", path);

    // The whole picture is made in memory and written once, so a failure on
    // the way leaves the chosen file as it was.
    try {
        wxMemoryOutputStream stream;
        const wxBitmap& thumbnail = m_parts.thumbnail->Bitmap();
        if (!thumbnail.IsOk() || !thumbnail.ConvertToImage().SaveFile(stream, wxBITMAP_TYPE_PNG)) {
            ShowPictureError(frame, "Export Failed");
            return;
        }
        wxLogStatus(frame, "Exported Base Image");
        // Copies the encoded PNG out of the stream; EncodeCostumePicture needs both these bytes
        // and the decoded image.
        std::string basePng(static_cast<std::size_t>(stream.GetLength()), '\0');
        stream.CopyTo(basePng.data(), basePng.size());

        BaseImage image;
        std::string error;
        if (!DecodeBaseImage(basePng, image, error)) {
            ShowPictureError(frame, FromUtf8Lossy(error));
            return;
        }
        wxLogStatus(frame, "Embedding properties");
        std::string picture;
        const nlohmann::json* record = m_parts.document->Record(shownKey);
        if (!record)
            return; // the dialogs are modal: nothing can have taken it
        if (!EncodeCostumePicture(image, basePng, *record, picture, error)) {
            ShowPictureError(frame, FromUtf8Lossy(error));
            return;
        }
        const SafeWriteResult written = WriteFileSafely(ToFilePath(path), picture);
        if (!written.ok) {
            // The write error is cut for display before it goes into the box and onto the status
            // line.
            ShowPictureError(frame, "Export Failed: " + FromUtf8Lossy(CutForDisplay(written.error)));
            return;
        }
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        return;
    }
    // Reached only when every step succeeded, since each failure returns first.
    wxLogStatus(frame, "Export Successful");
}

void PictureCommands::AskAndOverwrite()
{
    // Into the one slot selected, never into one of several.
    if (!SlotShown(m_parts.overwrite) || m_parts.slots->SelectedRows().size() != 1)
        return;

    FileDialogRequest request;
    request.parent = m_parts.frame;
    request.message = "Open Property Embedded Costume Image File";
    request.defaultDir = m_folders.ForPictures();
    request.wildcard = "PNG Files (*.png)|*.png*|All Files (*.*)|*.*";
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const wxString path = AskForFile(request);
    if (path.empty())
        return;
    OverwriteFromFile(path);
}

// Repeats AskAndOverwrite's guard so that a call given only a path is held to the same one-slot
// rule.
void PictureCommands::OverwriteFromFile(const wxString& path)
{
    // Into the one slot selected, never into one of several.
    if (!SlotShown(m_parts.overwrite) || m_parts.slots->SelectedRows().size() != 1)
        return;
    m_folders.RememberPicture(path);
    wxLogStatus(m_parts.frame, "Importing %s", path);

    const DocumentOutcome outcome = m_parts.document->Overwrite(m_parts.slots->SelectedRow(), ToFilePath(path));
    // ShowFailure has no case for PictureFailed, so this result gets the picture error box here,
    // before the general check.
    if (outcome.result == DocumentOutcome::Result::PictureFailed) {
        ShowPictureError(m_parts.frame, FromUtf8Lossy(outcome.why));
        return;
    }
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    // Reached only for an overwrite that is Done.
    m_show.ShowMain();
    wxLogStatus(m_parts.frame, "Successfully imported %s", path);
}
