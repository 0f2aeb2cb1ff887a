#include "gui/SlotShow.h"

#include <optional>
#include <stdexcept>
#include <string_view>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "core/document/CostumeDocument.h"
#include "core/editing/CharacterKind.h"
#include "core/savefile/SlotNaming.h"
#include "core/savefile/ThumbnailText.h"
#include "gui/ExceptionMessage.h"
#include "gui/ParameterView.h"
#include "gui/SlotListView.h"
#include "gui/StatusLineText.h"
#include "gui/TextConversion.h"
#include "gui/Thumbnail.h"
#include "gui/ThumbnailView.h"

void SlotShow::ShowMain(Problems problems)
{
    ShowSelectedSlot(problems);
    FollowSelectionCount();
}

void SlotShow::FollowSelectionCount()
{
    if (m_parts.slots->SelectedRows().size() <= 1)
        return;
    // Value editing and Overwrite act on one slot; Export writes a picture of
    // each selected slot, shown or not.
    m_parts.exportPicture->Enable(m_parts.slots->SelectedRow() != kNoRow);
    m_parts.overwrite->Disable();
    m_parts.parameters->ShutValueBox();
}

void SlotShow::ShowSelectedSlot(Problems problems)
{
    wxFrame* frame = m_parts.frame;
    const std::size_t row = m_parts.slots->SelectedRow();
    if (row == kNoRow)
        return; // nothing to show; looking up an empty name would add a record

    // Remove and Move work on the selected row, shown or not: a slot that
    // cannot be shown can still be taken out of the file.
    EnableSlotCommands(true);
    m_parts.exportPicture->Disable();
    // Overwrite writes into the shown record: it opens again only once this
    // show succeeds, never for a slot the view failed to show.
    m_parts.overwrite->Disable();
    m_parts.parameters->StartShow();
    m_parts.slots->MarkShown(row);
    const wxString& name = m_parts.slots->ShownName();
    wxLogStatus(frame, "Loading Costume Slot: %s", name);

    bool allowR15Mode = false;
    std::string why;
    const nlohmann::json* shown = m_parts.document->ShowRecord(row, allowR15Mode, why);
    if (!shown) {
        if (problems == Problems::InStatusLine) {
            ReportProblemInStatusLine(why);
            return;
        }
        wxLogStatus(frame, "Error Loading Costume Slot: %s", name);
        wxMessageBox(FromUtf8Lossy(why), "Exception Caught", wxOK | wxICON_ERROR);
        return;
    }
    m_parts.allowR15Mode->SetValue(allowR15Mode);

    const nlohmann::json& record = *shown;
    bool pictureFailed = false;
    try {
        const std::optional<std::string_view> text = ThumbnailText(m_parts.document->Records(), record);
        if (!text)
            throw std::runtime_error("no thumbnail text");
        const wxBitmap picture = DecodeThumbnailQuietly(FromUtf8(std::string(*text)));
        pictureFailed = !picture.IsOk();
        m_parts.thumbnail->ShowBitmap(picture);
        if (pictureFailed && problems == Problems::InBox)
            ShowThumbnailFailure();
        m_parts.exportPicture->Enable();
    } catch (...) {
        m_parts.thumbnail->Clear();
        wxLogStatus(frame, "No Thumbnail Image Found For Costume Slot: %s", name);
    }

    // Only a value the editor made can fail here (text that is not UTF-8); it
    // is reported and the window stays usable.
    try {
        frame->Layout();
        m_parts.parameters->Show(m_parts.slots->ShownKey(), record.at("costumeParameter"));
        m_parts.overwrite->Enable();
        if (pictureFailed && problems == Problems::InStatusLine)
            wxLogStatus(frame, "%s", StatusLineText("Costume Slot Loaded: " + name + " - " + kThumbnailFailure));
        else
            wxLogStatus(frame, "Costume Slot Loaded: %s", name);
    } catch (...) {
        if (problems == Problems::InStatusLine)
            ReportProblemInStatusLine(std::current_exception());
        else
            ShowExceptionMessage(std::current_exception());
    }
}

void SlotShow::ReportProblemInStatusLine(std::exception_ptr error)
{
    ReportProblemInStatusLine(ToUtf8(ExceptionText(error, kStatusLineLength * 4)));
}

void SlotShow::ReportProblemInStatusLine(const std::string& why)
{
    // What the box would say, after the slot's name; the line is cut well
    // before a box's length.
    wxLogStatus(m_parts.frame, "%s",
                StatusLineText("Error Loading Costume Slot: " + m_parts.slots->ShownName() + " - " +
                               FromUtf8Lossy(CutForDisplay(why, kStatusLineLength * 4))));
}

void SlotShow::ShowNoMain()
{
    // Nothing is shown any more. The slot commands stay usable, so that Add
    // can start the list again.
    m_parts.thumbnail->Clear();
    m_parts.parameters->Clear();
    m_parts.overwrite->Disable();
    m_parts.exportPicture->Disable();
    // The shown record is gone: nothing may look it up again.
    m_parts.slots->ForgetShown();
}

void SlotShow::ClearMain()
{
    m_parts.slots->ForgetShown();
    EnableSlotCommands(false);
    m_parts.exportPicture->Disable();
    m_parts.overwrite->Disable();
    m_parts.allowR15Mode->Disable();
    m_parts.slots->List()->Clear();
    m_parts.parameters->Clear();
    m_parts.thumbnail->Clear();
    m_parts.frame->Layout();
}

void SlotShow::EnableSlotCommands(bool enable)
{
    for (wxButton* button : {m_parts.addSlot, m_parts.removeSlot, m_parts.moveSlotUp, m_parts.moveSlotDown})
        button->Enable(enable);
    m_parts.updateCommands();
}

// Looking never changes the import record: the characterKind rule is checked
// here and applied to the copy that a transfer makes.
void SlotShow::ShowImport()
{
    wxFrame* frame = m_parts.frame;
    m_parts.transfer->Disable();
    const std::size_t row = m_parts.importSlots->SelectedRow();
    if (row == kNoRow)
        return;
    m_parts.importSlots->MarkShown(row);
    const wxString& name = m_parts.importSlots->ShownName();
    const std::string& key = m_parts.importSlots->ShownKey();
    wxLogStatus(frame, "Loading Costume Slot: %s", name);

    const nlohmann::json* record = nullptr;
    try {
        record = m_parts.document->ImportRecord(key);
        if (!record)
            throw std::runtime_error("No costume slot named " + SlotLabel(key));
        CheckCharacterKindRule(*record);
    } catch (...) {
        wxLogStatus(frame, "Error Loading Costume Slot: %s", name);
        ShowExceptionMessage(std::current_exception());
        return;
    }

    bool thumbnailShown = false;
    try {
        if (const std::optional<std::string_view> text = ThumbnailText(m_parts.document->ImportRecords(), *record)) {
            const wxBitmap picture = DecodeThumbnailQuietly(FromUtf8(std::string(*text)));
            m_parts.importThumbnail->ShowBitmap(picture);
            if (!picture.IsOk())
                ShowThumbnailFailure();
            m_parts.transfer->Enable();
            thumbnailShown = true;
        }
    } catch (...) {
    }
    if (!thumbnailShown) {
        ClearImportPreview();
        wxLogStatus(frame, "No Thumbnail Image Found For Costume Slot: %s", name);
    }

    frame->Layout();
    wxLogStatus(frame, "Costume Slot Loaded: %s", name);
}

void SlotShow::ClearImportPreview()
{
    m_parts.transfer->Disable();
    m_parts.importThumbnail->Clear();
}

void SlotShow::FollowImportList(std::size_t row)
{
    const std::size_t count = m_parts.importSlots->Count();
    if (row == kNoRow)
        return;
    if (count == 0) {
        m_parts.importSlots->ForgetShown();
        ClearImportPreview();
        return;
    }
    m_parts.importSlots->Select(row < count ? row : count - 1);
    ShowImport();
}
