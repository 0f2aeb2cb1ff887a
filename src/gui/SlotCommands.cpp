/*
 * Carries out the main-list commands and Undo/Redo. Each one reads the selection from the main or
 * import list and hands the operation to the document. A failure goes to ShowFailure, and an
 * outcome that did nothing stops there. Otherwise the row the outcome names is selected and
 * SlotShow shows it. With more than one row selected, Delete, Move and Transfer go to their
 * several-row versions. Undo and Redo also note the rows the list gains during the step and reopen
 * the parameter tree at the value that changed.
 */
#include "gui/SlotCommands.h"

// The history lives in the core (core/history), which knows what each step
// changes; the Edit menu is driven from it directly. wxCommandProcessor would
// keep a second list of commands, bounded by their number only, and could not
// drop old steps by the memory they hold.

#include <algorithm>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/log.h>

#include "core/document/CostumeDocument.h"
#include "gui/ExceptionMessage.h"
#include "gui/OutcomeMessages.h"
#include "gui/ParameterView.h"
#include "gui/SlotListView.h"
#include "gui/SlotShow.h"
#include "gui/ThumbnailView.h"

void SlotCommands::Add()
{
    // The selected row is passed as it stands, kNoRow included; the row in the outcome is the one
    // selected and shown afterwards.
    const DocumentOutcome outcome = m_parts.document->Add(m_parts.slots->SelectedRow());
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    m_parts.overwrite->Enable();
    m_parts.slots->Select(outcome.row);
    m_show.ShowMain();
}

void SlotCommands::Delete()
{
    const std::vector<std::size_t> rows = m_parts.slots->SelectedRows();
    // More than one selected row goes to the several-row path, which asks first; one or none goes
    // straight to the document, passing kNoRow when none is selected.
    if (rows.size() > 1) {
        DeleteSeveral(rows);
        return;
    }
    ShowAfterDelete(m_parts.document->Delete(m_parts.slots->SelectedRow()));
}

void SlotCommands::ShowAfterDelete(const DocumentOutcome& outcome)
{
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    // A finished delete with no row in the outcome means no slot takes the deleted one's place, so
    // the main views are emptied instead of a row being selected.
    if (outcome.row == kNoRow) {
        m_show.ShowNoMain();
        return;
    }
    m_parts.slots->Select(outcome.row);
    m_show.ShowMain();
}

void SlotCommands::Move(int step)
{
    const std::vector<std::size_t> rows = m_parts.slots->SelectedRows();
    if (rows.size() > 1) {
        MoveSeveral(rows, step);
        return;
    }
    // `step` is passed on unchanged; only the selection follows the slot to the outcome's row, and
    // nothing is shown again.
    const DocumentOutcome outcome = m_parts.document->Move(m_parts.slots->SelectedRow(), step);
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    m_parts.slots->Select(outcome.row);
}

void SlotCommands::Transfer()
{
    SlotListView& imports = *m_parts.importSlots;
    const std::vector<std::size_t> importRows = imports.SelectedRows();
    if (importRows.size() > 1) {
        TransferSeveral(importRows);
        return;
    }
    // The import row is kept from before the transfer. Afterwards the entry now at that index is
    // selected, or the last one if the list has become shorter. For example, with 5 entries and
    // row 4 transferred, 4 are left and row 3 is selected.
    const std::size_t importRow = imports.SelectedRow();
    const DocumentOutcome outcome = m_parts.document->Transfer(importRow, m_parts.slots->SelectedRow());
    if (!ShowFailure(outcome) && outcome.Done()) {
        if (outcome.row != kNoRow)
            m_parts.slots->Select(outcome.row);
        const std::size_t left = imports.Count();
        if (left > 0)
            imports.Select(importRow < left ? importRow : left - 1);
    }
    // This runs after a failure or no-op too, so the import preview is always refreshed; an empty
    // import list disables Transfer and clears its thumbnail.
    if (imports.Count() > 0) {
        m_show.ShowImport();
    } else {
        m_parts.transfer->Disable();
        m_parts.importThumbnail->Clear();
    }
}

void SlotCommands::StepThroughHistory(bool redo)
{
    try {
        CostumeDocument& document = *m_parts.document;
        // With nothing to undo or redo, it returns before any view state is read.
        const EditStep* step = redo ? document.History().StepToRedo() : document.History().StepToUndo();
        if (!step)
            return;
        const std::vector<std::string>* changedValue = step->ChangedValuePath();
        const std::vector<std::string> valuePath = changedValue ? *changedValue : std::vector<std::string>();
        // The changed value's path, the tree's shown key and its expanded nodes are read before
        // the step runs, while they still describe the view the user had; the expanded nodes are
        // read only when there is a value path.
        const std::string treeKey = m_parts.parameters->ShownKey();
        const std::vector<std::vector<std::size_t>> expanded =
            changedValue ? m_parts.parameters->Expanded() : std::vector<std::vector<std::size_t>>();

        std::vector<std::size_t> inserted;
        // The main list collects the row of every slot inserted during the step. Recording is
        // switched off on both the normal and the throwing path, so the list never keeps a pointer
        // to this local vector once it is gone.
        m_parts.slots->RecordInsertions(&inserted);
        DocumentOutcome outcome;
        try {
            outcome = redo ? document.Redo() : document.Undo();
        } catch (...) {
            m_parts.slots->RecordInsertions(nullptr);
            throw;
        }
        m_parts.slots->RecordInsertions(nullptr);
        // Sorted because SlotListView::SelectRows expects ascending rows.
        std::sort(inserted.begin(), inserted.end());
        if (ShowFailure(outcome) || !outcome.Done())
            return;
        // The import list selects and shows the outcome's import row, clamped to its end; kNoRow
        // leaves it as it is.
        m_show.FollowImportList(outcome.importRow);
        // The slot the step changed is shown again, whatever was shown before.
        if (outcome.row == kNoRow || m_parts.slots->Count() == 0) {
            m_show.ShowNoMain();
        } else {
            // Slots that came back or in together are selected together.
            if (inserted.size() > 1)
                SelectRows(inserted, outcome.row);
            else if (outcome.rows.size() > 1)
                SelectRows(outcome.rows, outcome.row);
            else
                m_parts.slots->Select(outcome.row);
            m_show.ShowMain();
            // The tree is reopened with the expansion it had before, at the value the step
            // changed.
            if (!valuePath.empty())
                m_parts.parameters->ShowChangedValue(treeKey, expanded, valuePath);
        }
        wxLogStatus(m_parts.frame, redo ? "Redone: %s" : "Undone: %s", wxString::FromUTF8(outcome.step));
    } catch (...) {
        // Any exception, including one rethrown from Undo or Redo, ends in a message box instead
        // of leaving the handler.
        ShowExceptionMessage(std::current_exception());
    }
}
