// MainFrame: the slot commands Add, Delete, Move Up and Move Down.

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>

#include "gui/ExceptionMessage.h"
#include "gui/ListSelection.h"
#include "gui/MainFrame.h"
#include "gui/SlotListKeys.h"
#include "core/savefile/SlotNaming.h"

void MainFrame::OnAddSlot(wxCommandEvent&)
{
    const int selection = m_costumeSlotList->GetSelection();
    const int position =
        selection == wxNOT_FOUND ? static_cast<int>(m_costumeSlotList->GetCount()) : selection + 1;
    if (!AddSlot(&m_costumeData, m_costumeSlotList, position))
        return;
    SelectListRow(m_costumeSlotList, position);
    LoadMainCostume();
}

bool MainFrame::AddSlot(CostumeSaveData* data, wxListBox* list, int position)
{
    if (list->GetCount() >= kSlotLimit) {
        wxMessageBox("Max Slot Reached", "Message", wxOK | wxCENTRE);
        return false;
    }
    try {
        // The counter moves only once the name is certain to be used.
        std::uint32_t counter = m_slotNameCounter;
        const std::string name = NextFreeSlotName("NewSlot", counter, data->dictionary);
        nlohmann::json record;
        record["allowR15Mode"] = true;
        record["costumeParameter"]["characterKind"] = 0;
        const int count = static_cast<int>(list->GetCount());
        const int at = position < 0 ? 0 : position > count ? count : position;
        // Undone, the slot the new one followed is selected again.
        ChangeDocument(data, list,
                       MakeInsertSlotStep(kAddSlotStep, name, static_cast<std::size_t>(at), std::move(record),
                                          counter, static_cast<std::size_t>(at > 0 ? at - 1 : 0)));
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        return false;
    }
    m_overwriteButton->Enable();
    return true;
}

void MainFrame::OnDeleteSlot(wxCommandEvent&)
{
    const int selection = m_costumeSlotList->GetSelection();
    if (m_costumeSlotList->IsEmpty() || selection == wxNOT_FOUND)
        return;
    DeleteSlot(&m_costumeData, m_costumeSlotList, selection);
    const int count = static_cast<int>(m_costumeSlotList->GetCount());
    if (count == 0)
        return;
    SelectListRow(m_costumeSlotList, selection < count ? selection : count - 1);
    LoadMainCostume();
}

void MainFrame::DeleteSlot(CostumeSaveData* data, wxListBox* list, int index)
{
    if (list->IsEmpty() || index < 0 || static_cast<unsigned>(index) >= list->GetCount())
        return;
    try {
        ChangeDocument(data, list, MakeDeleteSlotStep(SlotKeyAt(list, index), static_cast<std::size_t>(index)));
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        return;
    }
    if (list->IsEmpty())
        ShowNoSlot(list);
}

void MainFrame::ShowNoSlot(wxListBox* list)
{
    // Nothing is shown any more. The slot commands stay usable, so that Add
    // can start the list again.
    ClearThumbnail();
    m_parameterTree->DeleteAllItems();
    ClearValueEditor();
    m_overwriteButton->Disable();
    m_exportButton->Disable();
    if (list == m_costumeSlotList) {
        // The shown record is gone: nothing may look it up again.
        m_shownSlotKey.clear();
        m_shownSlotName.clear();
        m_treeShowsShownSlot = false;
        m_valueItem.Unset();
    }
}

void MainFrame::OnMoveSlotUp(wxCommandEvent&)
{
    MoveSlot(m_costumeSlotList, -1);
}

void MainFrame::OnMoveSlotDown(wxCommandEvent&)
{
    MoveSlot(m_costumeSlotList, +1);
}

void MainFrame::MoveSlot(wxListBox* list, int step)
{
    const int selection = list->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const int target = selection + step;
    if (target < 0 || target >= static_cast<int>(list->GetCount()))
        return;
    try {
        ChangeDocument(&m_costumeData, list,
                       MakeMoveSlotStep(static_cast<std::size_t>(selection), static_cast<std::size_t>(target)));
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        return;
    }
    SelectListRow(list, target);
}
