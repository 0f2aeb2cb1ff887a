// MainFrame: the import document and the transfer of its slots.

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
#include "gui/SlotListKeys.h"
#include "core/savefile/SlotNaming.h"
#include "core/editing/CharacterKind.h"
#include "gui/Thumbnail.h"

namespace {
// The record of an import slot. Every listed key names one; a missing one is
// reported without quoting the whole key.
const nlohmann::json& ImportRecord(const CostumeSaveData& data, const std::string& key)
{
    if (data.dictionary.is_object()) {
        const auto found = data.dictionary.find(key);
        if (found != data.dictionary.end())
            return *found;
    }
    throw std::runtime_error("No costume slot named " + SlotLabel(key));
}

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
        m_importSlotList->Clear();
        m_shownImportSlotKey.clear();
        m_shownImportSlotName.clear();
        ++m_importFileNumber;
        LoadCostumeFile(&m_importCostumeData, m_importSlotList, path);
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
    m_shownImportSlotKey = SlotKeyAt(m_importSlotList, selection);
    m_shownImportSlotName = m_importSlotList->GetString(selection);
    wxLogStatus(this, "Loading Costume Slot: %s", m_shownImportSlotName);

    const nlohmann::json* record = nullptr;
    try {
        record = &ImportRecord(m_importCostumeData, m_shownImportSlotKey);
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
    try {
        TransferSlot(&m_importCostumeData, &m_costumeData, m_importSlotList, m_costumeSlotList,
                     m_importSlotList->GetSelection(), m_costumeSlotList->GetSelection());
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
    if (!m_importSlotList->IsEmpty()) {
        LoadToImportCostume();
    } else {
        m_transferButton->Disable();
        ClearImportThumbnail();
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

void MainFrame::TransferSlot(CostumeSaveData* importData, CostumeSaveData* mainData, wxListBox* importList,
                             wxListBox* mainList, int importIndex, int mainIndex)
{
    if (mainList->GetCount() >= kSlotLimit) {
        wxMessageBox("Max Slot Reached", "Message", wxOK | wxCENTRE);
        return;
    }
    if (importIndex < 0 || static_cast<unsigned>(importIndex) >= importList->GetCount())
        return;

    // Everything that can fail happens before the lists or the document
    // change, so the name is listed and the record copied together or not at all.
    nlohmann::json record = ImportRecord(*importData, SlotKeyAt(importList, importIndex));
    NormaliseCharacterKind(record);
    std::uint32_t counter = m_slotNameCounter;
    const std::string name = NextFreeSlotName("Import", counter, mainData->dictionary);

    // With nothing selected the new entry goes to the end, as Add puts it.
    // Undone, the slot it went before is selected again, and the import
    // entry is listed again where it was.
    const int count = static_cast<int>(mainList->GetCount());
    const int at = count == 0 || mainIndex < 0 || mainIndex > count ? count : mainIndex;
    const unsigned importCount = importList->GetCount();
    ChangeDocument(mainData, mainList,
                   MakeTransferSlotStep(name, static_cast<std::size_t>(at), std::move(record), counter,
                                        static_cast<std::size_t>(at), SlotKeyAt(importList, importIndex),
                                        static_cast<std::size_t>(importIndex), m_importFileNumber));
    if (count == 0)
        SelectListRow(mainList, 0);

    // The step takes the entry out of the window's import list; another list
    // loses it here.
    if (importList->GetCount() == importCount)
        importList->Delete(static_cast<unsigned>(importIndex));
    const int left = static_cast<int>(importList->GetCount());
    if (left > 0)
        SelectListRow(importList, importIndex < left ? importIndex : left - 1);
}
