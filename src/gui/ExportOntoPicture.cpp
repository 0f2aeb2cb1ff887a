/*
 * Writes the shown costume slot onto a picture the user picks and saves the result as a new PNG
 * file. Two file dialogs surround one build step: choose the carrier image, read it within a size
 * bound, build the costume picture from it and the slot's record and thumbnail text, then choose
 * the target and write it. Every failure shows a message and stops, and cancelling either dialog
 * stops without a message. The MainFrame members at the end hand the command table's row over to
 * this function.
 */
#include "gui/ExportOntoPicture.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "core/document/CostumeDocument.h"
#include "core/files/FileBytes.h"
#include "core/files/SafeFileWrite.h"
#include "core/picture/CarrierImage.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/SlotNaming.h"
#include "core/savefile/ThumbnailText.h"
#include "gui/ExceptionMessage.h"
#include "gui/FileDialogs.h"
#include "gui/FileFolders.h"
#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
#include "gui/SlotListView.h"
#include "gui/TextConversion.h"

void ExportOntoPicture(const WindowParts& parts, FileFolders& folders)
{
    wxFrame* frame = parts.frame;
    const std::string key = parts.slots->ShownKey();
    // Runs only with exactly one selected row and a record for the shown key, so the key names a
    // single slot.
    if (!parts.exportPicture->IsEnabled() || parts.slots->SelectedRows().size() != 1 || !parts.document->Record(key))
        return;

    FileDialogRequest image;
    image.parent = frame;
    image.message = "Choose the Picture to Carry the Costume";
    image.defaultDir = folders.ForPictures();
    // JPEG appears in the filter only when the build can read it.
    image.wildcard = CanReadJpeg() ? "Pictures (*.png;*.jpg;*.jpeg)|*.png;*.PNG;*.jpg;*.JPG;*.jpeg;*.JPEG|"
                                     "All Files (*.*)|*.*"
                                   : "PNG Files (*.png)|*.png*|All Files (*.*)|*.*";
    image.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const wxString imagePath = AskForFile(image);
    if (imagePath.empty())
        return;
    // The folder is remembered even if the export fails later, so the next picture dialog opens
    // there.
    folders.RememberPicture(imagePath);

    try {
        std::string bytes, why, picture;
        if (!ReadFileBytes(ToFilePath(imagePath), bytes, &why, kMaxPictureFileBytes)) {
            ShowPictureError(frame, "Export Failed: " + FromUtf8Lossy(CutForDisplay(why)));
            return;
        }
        // The record is looked up again after the modal dialog instead of being kept from the
        // first check.
        const nlohmann::json* record = parts.document->Record(key);
        if (!record)
            return; // the dialogs are modal: nothing can have taken it
        // A record without thumbnail text passes an empty view to the builder.
        const std::optional<std::string_view> thumbnail = ThumbnailText(parts.document->Records(), *record);
        bool built = false;
        {
            wxBusyCursor busy;
            built = BuildCostumePictureOnImage(bytes, thumbnail.value_or(std::string_view()), *record, picture, why);
        }
        if (!built) {
            ShowPictureError(frame, "Export Failed: " + FromUtf8Lossy(CutForDisplay(why)));
            return;
        }

        FileDialogRequest target;
        target.parent = frame;
        target.message = "Export Costume To";
        target.defaultDir = folders.ForPictures();
        // The suggested file name comes from the slot's shown name through PictureFileName.
        target.defaultFile = FromUtf8(PictureFileName(ToUtf8(parts.slots->ShownName())));
        target.wildcard = "PNG File (*.png)|*.png*|All Files (*.*)|*.*";
        target.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
        const wxString path = AskForFile(target);
        if (path.empty())
            return;
        folders.RememberPicture(path);
        wxLogStatus(frame, "Attempting to export to %s", path);
        // A failed write comes back in the result, and its text is cut before it is displayed.
        const SafeWriteResult written = WriteFileSafely(ToFilePath(path), picture);
        if (!written.ok) {
            ShowPictureError(frame, "Export Failed: " + FromUtf8Lossy(CutForDisplay(written.error)));
            return;
        }
        wxLogStatus(frame, "Export Successful");
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

// The command table's row hands over to the function above.
bool MainFrame::CanExportOntoPicture() const
{
    // The same conditions the function checks first, apart from the record, so the menu item is
    // enabled in step with the export button.
    return m_exportButton->IsEnabled() && m_slots->SelectedRows().size() == 1;
}

void MainFrame::OnExportOntoPicture(wxCommandEvent&)
{
    ExportOntoPicture(m_parts, *m_folders);
}
