// MainFrame: Undo and Redo of changes to the main document.
//
// The history lives in the core (core/history), which knows what each step
// changes; the Edit menu is driven from it directly. wxCommandProcessor would keep
// a second list of commands, bounded by their number only, and could not drop
// old steps by the memory they hold.

#include <algorithm>

#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "gui/ExceptionMessage.h"
#include "gui/ListSelection.h"
#include "gui/MainFrame.h"
#include "gui/ParameterTree.h"

void MainFrame::AfterMainDocumentChanged()
{
    UpdateCommands();
    UpdateFileField();
    RefreshGallery();
}

void MainFrame::OnUndo(wxCommandEvent&)
{
    StepThroughHistory(false);
}

void MainFrame::OnRedo(wxCommandEvent&)
{
    StepThroughHistory(true);
}

void MainFrame::StepThroughHistory(bool redo)
{
    try {
        const EditStep* step = redo ? m_document.History().StepToRedo() : m_document.History().StepToUndo();
        if (!step)
            return;
        const std::vector<std::string>* changedValue = step->ChangedValuePath();
        const std::vector<std::string> valuePath = changedValue ? *changedValue : std::vector<std::string>();
        const std::string treeKey = m_treeShowsShownSlot ? m_treeSlotKey : std::string();
        const std::vector<std::vector<std::size_t>> expanded =
            changedValue ? ExpandedItems(m_parameterTree) : std::vector<std::vector<std::size_t>>();

        std::vector<std::size_t> inserted;
        m_insertedRows = &inserted;
        DocumentOutcome outcome;
        try {
            outcome = redo ? m_document.Redo() : m_document.Undo();
        } catch (...) {
            m_insertedRows = nullptr;
            throw;
        }
        m_insertedRows = nullptr;
        std::sort(inserted.begin(), inserted.end());
        if (ShowFailure(outcome) || !outcome.Done())
            return;
        FollowImportList(outcome.importRow);
        // The slot the step changed is shown again, whatever was shown before.
        if (outcome.row == kNoRow || m_costumeSlotList->IsEmpty()) {
            ShowNoSlot(m_costumeSlotList);
        } else {
            // Slots that came back or in together are selected together.
            if (inserted.size() > 1)
                SelectSlotRows(inserted, outcome.row);
            else
                SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
            LoadMainCostume();
            FollowSlotSelectionCount();
            if (!valuePath.empty())
                ShowChangedValue(treeKey, expanded, valuePath);
        }
        wxLogStatus(this, redo ? "Redone: %s" : "Undone: %s", wxString::FromUTF8(outcome.step));
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void MainFrame::ShowChangedValue(const std::string& treeKey, const std::vector<std::vector<std::size_t>>& expanded,
                                 const std::vector<std::string>& valuePath)
{
    if (!m_treeShowsShownSlot || valuePath.size() < 2 || valuePath.front() != "costumeParameter")
        return;
    m_parameterTree->Freeze();
    if (treeKey == m_shownSlotKey)
        ExpandItems(m_parameterTree, expanded);
    const wxTreeItemId value =
        FindValueItem(m_parameterTree, std::vector<std::string>(valuePath.begin() + 1, valuePath.end()));
    m_parameterTree->Thaw();
    if (!value.IsOk())
        return;
    m_parameterTree->SelectItem(value);
    m_parameterTree->EnsureVisible(value);
}
