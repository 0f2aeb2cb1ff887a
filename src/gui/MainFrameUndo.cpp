// MainFrame: Undo and Redo of changes to the main document.
//
// The history lives in the core (core/history), which knows what each step
// changes; the Edit menu is driven from it directly. wxCommandProcessor would keep
// a second list of commands, bounded by their number only, and could not drop
// old steps by the memory they hold.

#include <algorithm>

#include <wx/log.h>

#include "gui/ExceptionMessage.h"
#include "gui/FileField.h"
#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
#include "gui/ParameterView.h"
#include "gui/SlotListView.h"

void MainFrame::AfterMainDocumentChanged()
{
    UpdateCommands();
    m_fileField->Update();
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
        const std::string treeKey = m_parameters->ShownKey();
        const std::vector<std::vector<std::size_t>> expanded =
            changedValue ? m_parameters->Expanded() : std::vector<std::vector<std::size_t>>();

        std::vector<std::size_t> inserted;
        m_slots->RecordInsertions(&inserted);
        DocumentOutcome outcome;
        try {
            outcome = redo ? m_document.Redo() : m_document.Undo();
        } catch (...) {
            m_slots->RecordInsertions(nullptr);
            throw;
        }
        m_slots->RecordInsertions(nullptr);
        std::sort(inserted.begin(), inserted.end());
        if (ShowFailure(outcome) || !outcome.Done())
            return;
        FollowImportList(outcome.importRow);
        // The slot the step changed is shown again, whatever was shown before.
        if (outcome.row == kNoRow || m_slots->Count() == 0) {
            ShowNoSlot();
        } else {
            // Slots that came back or in together are selected together.
            if (inserted.size() > 1)
                SelectSlotRows(inserted, outcome.row);
            else
                m_slots->Select(outcome.row);
            LoadMainCostume();
            FollowSlotSelectionCount();
            if (!valuePath.empty())
                m_parameters->ShowChangedValue(treeKey, expanded, valuePath);
        }
        wxLogStatus(this, redo ? "Redone: %s" : "Undone: %s", wxString::FromUTF8(outcome.step));
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}
