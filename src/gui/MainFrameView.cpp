// MainFrame: showing the selected slot.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/ParameterView.h"
#include "gui/SlotListView.h"
#include "gui/StatusLineText.h"
#include "gui/TextConversion.h"
#include "gui/Thumbnail.h"
#include "gui/ThumbnailView.h"

void MainFrame::OnCostumeSlotSelected(wxCommandEvent&)
{
    LoadMainCostume();
    FollowSlotSelectionCount();
}

void MainFrame::LoadMainCostume(SlotProblems problems)
{
    const std::size_t row = m_slots->SelectedRow();
    if (row == kNoRow)
        return; // nothing to show; looking up an empty name would add a record

    // Remove and Move work on the selected row, shown or not: a slot that
    // cannot be shown can still be taken out of the file.
    EnableSlotCommands(true);
    m_exportButton->Disable();
    // Overwrite writes into the shown record: it opens again only once this
    // show succeeds, never for a slot the view failed to show.
    m_overwriteButton->Disable();
    m_parameters->StartShow();
    m_slots->MarkShown(row);
    const wxString& name = m_slots->ShownName();
    wxLogStatus(this, "Loading Costume Slot: %s", name);

    bool allowR15Mode = false;
    std::string why;
    const nlohmann::json* shown = m_document.ShowRecord(row, allowR15Mode, why);
    if (!shown) {
        if (problems == SlotProblems::InStatusLine) {
            ReportSlotProblemInStatusLine(why);
            return;
        }
        wxLogStatus(this, "Error Loading Costume Slot: %s", name);
        wxMessageBox(FromUtf8Lossy(why), "Exception Caught", wxOK | wxICON_ERROR);
        return;
    }
    m_allowR15ModeCheckBox->SetValue(allowR15Mode);

    const nlohmann::json& record = *shown;
    bool pictureFailed = false;
    try {
        const std::string& base64 = record.at("base64ThumbnailImage").get_ref<const std::string&>();
        const wxBitmap picture = DecodeThumbnailQuietly(FromUtf8(base64));
        pictureFailed = !picture.IsOk();
        m_thumbnail->ShowBitmap(picture);
        if (pictureFailed && problems == SlotProblems::InBox)
            ShowThumbnailFailure();
        m_exportButton->Enable();
    } catch (...) {
        m_thumbnail->Clear();
        wxLogStatus(this, "No Thumbnail Image Found For Costume Slot: %s", name);
    }

    // Only a value the editor made can fail here (text that is not UTF-8); it
    // is reported and the window stays usable.
    try {
        Layout();
        m_parameters->Show(m_slots->ShownKey(), record.at("costumeParameter"));
        m_overwriteButton->Enable();
        if (pictureFailed && problems == SlotProblems::InStatusLine)
            wxLogStatus(this, "%s", StatusLineText("Costume Slot Loaded: " + name + " - " + kThumbnailFailure));
        else
            wxLogStatus(this, "Costume Slot Loaded: %s", name);
    } catch (...) {
        if (problems == SlotProblems::InStatusLine)
            ReportSlotProblemInStatusLine(std::current_exception());
        else
            ShowExceptionMessage(std::current_exception());
    }
}

void MainFrame::ReportSlotProblemInStatusLine(std::exception_ptr error)
{
    ReportSlotProblemInStatusLine(ToUtf8(ExceptionText(error, kStatusLineLength * 4)));
}

void MainFrame::ReportSlotProblemInStatusLine(const std::string& why)
{
    // What the box would say, after the slot's name; the line is cut well
    // before a box's length.
    wxLogStatus(this, "%s",
                StatusLineText("Error Loading Costume Slot: " + m_slots->ShownName() + " - " +
                               FromUtf8Lossy(CutForDisplay(why, kStatusLineLength * 4))));
}
