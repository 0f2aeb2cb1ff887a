// MainFrame: showing the selected slot.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <utility>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/TextConversion.h"
#include "gui/SlotListKeys.h"
#include "core/editing/CharacterKind.h"
#include "gui/ParameterTree.h"
#include "gui/StatusLineText.h"
#include "gui/Thumbnail.h"

void MainFrame::OnCostumeSlotSelected(wxCommandEvent&)
{
    LoadMainCostume();
    FollowSlotSelectionCount();
}

void MainFrame::LoadMainCostume(SlotProblems problems)
{
    const int selection = m_costumeSlotList->GetSelection();
    if (selection == wxNOT_FOUND)
        return; // nothing to show; looking up an empty name would add a record

    // Remove and Move work on the selected row, shown or not: a slot that
    // cannot be shown can still be taken out of the file.
    EnableSlotCommands(true);
    m_exportButton->Disable();
    // Overwrite writes into the shown record: it opens again only once this
    // show succeeds, never for a slot the view failed to show.
    m_overwriteButton->Disable();
    // The tree goes on showing the slot before until this show succeeds, so
    // the value editor stays shut until then: an edit must never land in a
    // record other than the one on screen.
    m_treeShowsShownSlot = false;
    m_valueItem.Unset();
    ClearValueEditor();
    m_shownSlotKey = m_document.KeyAt(static_cast<std::size_t>(selection));
    m_shownSlotName = m_costumeSlotList->GetString(selection);
    wxLogStatus(this, "Loading Costume Slot: %s", m_shownSlotName);

    bool allowR15Mode = false;
    std::string why;
    const nlohmann::json* shown = m_document.ShowRecord(static_cast<std::size_t>(selection), allowR15Mode, why);
    if (!shown) {
        if (problems == SlotProblems::InStatusLine) {
            ReportSlotProblemInStatusLine(why);
            return;
        }
        wxLogStatus(this, "Error Loading Costume Slot: %s", m_shownSlotName);
        wxMessageBox(FromUtf8Lossy(why), "Exception Caught", wxOK | wxICON_ERROR);
        return;
    }
    m_allowR15ModeCheckBox->SetValue(allowR15Mode);

    const nlohmann::json& record = *shown;
    bool pictureFailed = false;
    try {
        const std::string& base64 = record.at("base64ThumbnailImage").get_ref<const std::string&>();
        m_thumbnailBitmap = problems == SlotProblems::InBox ? DecodeThumbnail(FromUtf8(base64))
                                                            : DecodeThumbnailQuietly(FromUtf8(base64));
        pictureFailed = !m_thumbnailBitmap.IsOk();
        m_exportButton->Enable();
        m_thumbnailPanel->Refresh(true);
        m_thumbnailPanel->Update();
    } catch (...) {
        ClearThumbnail();
        wxLogStatus(this, "No Thumbnail Image Found For Costume Slot: %s", m_shownSlotName);
    }

    // Only a value the editor made can fail here (text that is not UTF-8); it
    // is reported and the window stays usable.
    try {
        Layout();
        m_parameterTree->Freeze();
        m_treeSlotKey = m_shownSlotKey;
        ShowParameterTree(m_parameterTree, record.at("costumeParameter"));
        m_parameterTree->Thaw();
        m_treeShowsShownSlot = true;
        m_parameterTree->Refresh(true);
        m_parameterTree->Update();
        m_overwriteButton->Enable();
        if (pictureFailed && problems == SlotProblems::InStatusLine)
            wxLogStatus(this, "%s",
                        StatusLineText("Costume Slot Loaded: " + m_shownSlotName + " - " + kThumbnailFailure));
        else
            wxLogStatus(this, "Costume Slot Loaded: %s", m_shownSlotName);
    } catch (...) {
        if (m_parameterTree->IsFrozen())
            m_parameterTree->Thaw();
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
                StatusLineText("Error Loading Costume Slot: " + m_shownSlotName + " - " +
                               FromUtf8Lossy(CutForDisplay(why, kStatusLineLength * 4))));
}

void MainFrame::OnParameterExpanding(wxTreeEvent& event)
{
    try {
        // Only the record the tree was built from; a lookup never adds anything.
        const nlohmann::json* record = m_document.Record(m_treeSlotKey);
        if (!record || !record->is_object() || !record->contains("costumeParameter")) {
            event.Veto();
            return;
        }
        AddParameterChildren(m_parameterTree, event.GetItem(), record->at("costumeParameter"));
    } catch (...) {
        event.Veto();
        ShowExceptionMessage(std::current_exception());
    }
}
