// MainFrame: the import document and the transfer of its slots.

#include <algorithm>
#include <stdexcept>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "gui/ExceptionMessage.h"
#include "gui/ListSelection.h"
#include "gui/MainFrame.h"
#include "gui/PaintPanel.h"
#include "gui/TextConversion.h"
#include "gui/OpenCostumeFile.h"
#include "core/savefile/SlotNaming.h"
#include "core/editing/CharacterKind.h"
#include "gui/Thumbnail.h"

namespace {
// The record's thumbnail text, or null when it has none that is a string.
const std::string* ThumbnailText(const nlohmann::json& record)
{
    if (!record.is_object())
        return nullptr;
    const auto found = record.find("base64ThumbnailImage");
    return found != record.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}
} // namespace

void MainFrame::OnOpenImportFile(wxCommandEvent&)
{
    const wxString path = OpenCostumeFileDialog(this, StartFolderForSaves());
    if (path.empty())
        return;
    OpenImportFile(path);
}

void MainFrame::OpenImportFile(const wxString& path)
{
    try {
        m_transferButton->Disable();
        ClearImportThumbnail();
        m_shownImportSlotKey.clear();
        m_shownImportSlotName.clear();
        DocumentOutcome outcome;
        {
            wxBusyCursor busy;
            wxLogStatus(this, "Reading File: %s", path);
            outcome = m_document.OpenImport(ToFilePath(path));
        }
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
    const int selection = m_importSlotList->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    m_shownImportSlotKey = m_document.ImportKeyAt(static_cast<std::size_t>(selection));
    m_shownImportSlotName = m_importSlotList->GetString(selection);
    wxLogStatus(this, "Loading Costume Slot: %s", m_shownImportSlotName);

    const nlohmann::json* record = nullptr;
    try {
        record = m_document.ImportRecord(m_shownImportSlotKey);
        if (!record)
            throw std::runtime_error("No costume slot named " + SlotLabel(m_shownImportSlotKey));
        CheckCharacterKindRule(*record);
    } catch (...) {
        wxLogStatus(this, "Error Loading Costume Slot: %s", m_shownImportSlotName);
        ShowExceptionMessage(std::current_exception());
        return;
    }

    bool thumbnailShown = false;
    try {
        if (const std::string* text = ThumbnailText(*record)) {
            m_importThumbnailPanel->m_bitmap = DecodeThumbnail(FromUtf8(*text));
            m_transferButton->Enable();
            m_importThumbnailPanel->Refresh(true);
            m_importThumbnailPanel->Update();
            thumbnailShown = true;
        }
    } catch (...) {
    }
    if (!thumbnailShown) {
        ClearImportPreview();
        wxLogStatus(this, "No Thumbnail Image Found For Costume Slot: %s", m_shownImportSlotName);
    }

    Layout();
    wxLogStatus(this, "Costume Slot Loaded: %s", m_shownImportSlotName);
}

void MainFrame::OnTransferSlot(wxCommandEvent&)
{
    const std::vector<std::size_t> importRows = SelectedListRows(m_importSlotList);
    if (importRows.size() > 1) {
        TransferSlots(importRows);
        return;
    }
    const int importSelection = m_importSlotList->GetSelection();
    const DocumentOutcome outcome = m_document.Transfer(
        importSelection == wxNOT_FOUND ? kNoRow : static_cast<std::size_t>(importSelection), SelectedSlotRow());
    if (!ShowFailure(outcome) && outcome.Done()) {
        if (outcome.row != kNoRow)
            SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
        const int left = static_cast<int>(m_importSlotList->GetCount());
        if (left > 0)
            SelectListRow(m_importSlotList, importSelection < left ? importSelection : left - 1);
    }
    if (!m_importSlotList->IsEmpty()) {
        LoadToImportCostume();
    } else {
        m_transferButton->Disable();
        ClearImportThumbnail();
    }
}

void MainFrame::TransferSlots(const std::vector<std::size_t>& importRows)
{
    // As with one entry, only those with a thumbnail can be transferred.
    std::vector<std::size_t> rows;
    for (std::size_t row : importRows) {
        const nlohmann::json* record = m_document.ImportRecord(m_document.ImportKeyAt(row));
        if (record && record->is_object() && ThumbnailText(*record))
            rows.push_back(row);
    }
    const std::size_t withoutThumbnail = importRows.size() - rows.size();
    if (rows.empty()) {
        wxLogStatus(this, "None of the selected slots has a thumbnail to transfer");
        return;
    }
    const DocumentOutcome outcome = m_document.TransferRows(rows, SelectedSlotRow());
    if (ShowFailure(outcome) || !outcome.Done()) {
        LoadToImportCostume();
        return;
    }
    if (outcome.row != kNoRow && m_costumeSlotList->GetSelection() == wxNOT_FOUND)
        SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
    const std::size_t left = m_importSlotList->GetCount();
    if (left == 0) {
        m_transferButton->Disable();
        ClearImportThumbnail();
    } else {
        SelectListRow(m_importSlotList, static_cast<int>(std::min(rows.front(), left - 1)));
        LoadToImportCostume();
    }
    const std::size_t moved = rows.size() - outcome.notAdded;
    wxLogStatus(this, "Transferred %zu costume slots", moved);
    if (outcome.notAdded > 0 || withoutThumbnail > 0) {
        wxString text;
        if (outcome.notAdded > 0)
            text << wxString::Format("Max Slot Reached: %zu slots were not transferred.", outcome.notAdded);
        if (withoutThumbnail > 0)
            text << (text.empty() ? "" : "\n") << wxString::Format("%zu slots without a thumbnail were not transferred.", withoutThumbnail);
        wxMessageBox(text, "Transfer", wxOK | wxICON_WARNING | wxCENTRE, this);
    }
}

void MainFrame::FollowImportList(std::size_t row)
{
    const std::size_t count = m_importSlotList->GetCount();
    if (row == kNoRow)
        return;
    if (count == 0) {
        m_shownImportSlotKey.clear();
        m_shownImportSlotName.clear();
        ClearImportPreview();
        return;
    }
    SelectListRow(m_importSlotList, static_cast<int>(row < count ? row : count - 1));
    LoadToImportCostume();
}
