// MainFrame: the import document and the transfer of its slots.

#include <algorithm>
#include <stdexcept>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
#include "gui/SlotListView.h"
#include "gui/ThumbnailView.h"
#include "gui/TextConversion.h"
#include "gui/OpenCostumeFile.h"
#include "core/savefile/SlotNaming.h"
#include "core/editing/CharacterKind.h"
#include "gui/Thumbnail.h"

namespace {
// The record's thumbnail text, or null when it has none that is a string.
const std::string* ThumbnailText(const nlohmann::json& record)
{
    // Only objects are searched; any other JSON value gives null.
    if (!record.is_object())
        return nullptr;
    const auto found = record.find("base64ThumbnailImage");
    // The pointer aims into the record itself, so it holds only while that record stays unchanged
    // in the document.
    return found != record.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}
} // namespace

void MainFrame::OnOpenImportFile(wxCommandEvent&)
{
    // Cancel gives an empty path and leaves the current import as it is.
    const wxString path = OpenCostumeFileDialog(this, StartFolderForSaves());
    if (path.empty())
        return;
    OpenImportFile(path);
}

void MainFrame::OpenImportFile(const wxString& path)
{
    try {
        // The preview and the shown entry are reset before reading, so a failed open leaves no
        // thumbnail or transfer button from the previous import.
        m_transferButton->Disable();
        m_importThumbnail->Clear();
        m_importSlots->ForgetShown();
        DocumentOutcome outcome;
        {
            wxBusyCursor busy;
            wxLogStatus(this, "Reading File: %s", path);
            outcome = m_document.OpenImport(ToFilePath(path));
        }
        // The label below is set whatever the outcome, so it names the file just tried.
        ReportLoad(this, outcome);
        // Shown as written: an "&" in a file name is no mnemonic.
        m_importFileLabel->SetLabelText(wxFileName(path).GetFullName());
        Layout();
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void MainFrame::OnImportSlotSelected(wxCommandEvent&)
{
    LoadToImportCostume();
}

// Shows the selected import slot's thumbnail. Looking never changes the
// import record: the characterKind rule is checked here and applied to the
// copy that a transfer makes.
void MainFrame::LoadToImportCostume()
{
    m_transferButton->Disable();
    const std::size_t row = m_importSlots->SelectedRow();
    if (row == kNoRow)
        return;
    // Marked first, so ShownName and ShownKey below refer to this row.
    m_importSlots->MarkShown(row);
    const wxString& name = m_importSlots->ShownName();
    const std::string& key = m_importSlots->ShownKey();
    wxLogStatus(this, "Loading Costume Slot: %s", name);

    const nlohmann::json* record = nullptr;
    try {
        record = m_document.ImportRecord(key);
        // A missing record is turned into an exception so it takes the same box as a broken rule.
        if (!record)
            throw std::runtime_error("No costume slot named " + SlotLabel(key));
        // Throws when the rule fails; the transfer button then stays off, as it was disabled
        // above.
        CheckCharacterKindRule(*record);
    } catch (...) {
        wxLogStatus(this, "Error Loading Costume Slot: %s", name);
        ShowExceptionMessage(std::current_exception());
        return;
    }

    bool thumbnailShown = false;
    try {
        // Thumbnail text that fails to decode still enables transfer: the empty picture is shown
        // and the failure reported. Only a missing or non-string thumbnail keeps the button off.
        if (const std::string* text = ThumbnailText(*record)) {
            const wxBitmap picture = DecodeThumbnailQuietly(FromUtf8(*text));
            m_importThumbnail->ShowBitmap(picture);
            if (!picture.IsOk())
                ShowThumbnailFailure();
            m_transferButton->Enable();
            thumbnailShown = true;
        }
    } catch (...) {
    }
    // A missing thumbnail and any exception while decoding or showing it both end here;
    // ClearImportPreview turns transfer off again.
    if (!thumbnailShown) {
        ClearImportPreview();
        wxLogStatus(this, "No Thumbnail Image Found For Costume Slot: %s", name);
    }

    Layout();
    wxLogStatus(this, "Costume Slot Loaded: %s", name);
}

void MainFrame::OnTransferSlot(wxCommandEvent&)
{
    const std::vector<std::size_t> importRows = m_importSlots->SelectedRows();
    if (importRows.size() > 1) {
        TransferSlots(importRows);
        return;
    }
    const std::size_t importRow = m_importSlots->SelectedRow();
    const DocumentOutcome outcome = m_document.Transfer(importRow, m_slots->SelectedRow());
    if (!ShowFailure(outcome) && outcome.Done()) {
        if (outcome.row != kNoRow)
            m_slots->Select(outcome.row);
        const std::size_t left = m_importSlots->Count();
        // The same index stays selected, or the last entry when the index is now past the end:
        // importRow 4 with 4 entries left selects row 3.
        if (left > 0)
            m_importSlots->Select(importRow < left ? importRow : left - 1);
    }
    // Runs after a failure too, so the preview and button always match whatever the import list
    // now holds.
    if (m_importSlots->Count() > 0) {
        LoadToImportCostume();
    } else {
        m_transferButton->Disable();
        m_importThumbnail->Clear();
    }
}

void MainFrame::TransferSlots(const std::vector<std::size_t>& importRows)
{
    // As with one entry, only those with a thumbnail can be transferred.
    std::vector<std::size_t> rows;
    for (std::size_t row : importRows) {
        // The same test as the single case: an entry whose record lacks a string thumbnail is
        // dropped and only counted.
        const nlohmann::json* record = m_document.ImportRecord(m_document.ImportKeyAt(row));
        if (record && record->is_object() && ThumbnailText(*record))
            rows.push_back(row);
    }
    // Example: 5 selected, 3 with a thumbnail, gives 2 here.
    const std::size_t withoutThumbnail = importRows.size() - rows.size();
    if (rows.empty()) {
        wxLogStatus(this, "None of the selected slots has a thumbnail to transfer");
        return;
    }
    const DocumentOutcome outcome = m_document.TransferRows(rows, m_slots->SelectedRow());
    if (ShowFailure(outcome) || !outcome.Done()) {
        // After a failure the preview is rebuilt so the button and thumbnail match the unchanged
        // import list.
        LoadToImportCostume();
        return;
    }
    // The main list's selection is set only when it had none, so an existing selection is kept.
    if (outcome.row != kNoRow && m_slots->SelectedRow() == kNoRow)
        m_slots->Select(outcome.row);
    const std::size_t left = m_importSlots->Count();
    if (left == 0) {
        m_transferButton->Disable();
        m_importThumbnail->Clear();
    } else {
        // Selects where the first transferred entry was, clamped to the end: rows {2, 5} with 3
        // entries left select row 2.
        m_importSlots->Select(std::min(rows.front(), left - 1));
        LoadToImportCostume();
    }
    // notAdded counts the passed rows the document did not add: 4 rows with 1 not added reports 3.
    wxLogStatus(this, "Transferred %zu costume slots", rows.size() - outcome.notAdded);
    if (outcome.notAdded > 0 || withoutThumbnail > 0) {
        wxString text;
        if (outcome.notAdded > 0)
            text << wxString::Format("Max Slot Reached: %zu slots were not transferred.", outcome.notAdded);
        if (withoutThumbnail > 0)
            text << (text.empty() ? "" : "\n")
                 << wxString::Format("%zu slots without a thumbnail were not transferred.", withoutThumbnail);
        wxMessageBox(text, "Transfer", wxOK | wxICON_WARNING | wxCENTRE, this);
    }
}

void MainFrame::FollowImportList(std::size_t row)
{
    const std::size_t count = m_importSlots->Count();
    // kNoRow leaves the import list's selection and preview as they are.
    if (row == kNoRow)
        return;
    if (count == 0) {
        m_importSlots->ForgetShown();
        ClearImportPreview();
        return;
    }
    // The same clamp as after a transfer: a row past the end selects the last entry.
    m_importSlots->Select(row < count ? row : count - 1);
    LoadToImportCostume();
}
