// The slot commands with several slots or import entries selected: each is
// one operation of the document, so one step of the history.

#include <algorithm>
#include <optional>
#include <string_view>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/document/CostumeDocument.h"
#include "core/savefile/ThumbnailText.h"
#include "gui/OutcomeMessages.h"
#include "gui/Question.h"
#include "gui/SlotCommands.h"
#include "gui/SlotListView.h"
#include "gui/SlotShow.h"
#include "gui/ThumbnailView.h"

void SlotCommands::DeleteSeveral(const std::vector<std::size_t>& rows)
{
    const wxString question = wxString::Format("Remove the %zu selected costume slots?", rows.size());
    // Removing several slots asks first; No leaves the document untouched.
    if (!ConfirmedByYes(question, "Remove Costume Slots", wxYES_NO | wxICON_QUESTION, m_parts.frame))
        return;
    DocumentOutcome outcome;
    {
        // The busy cursor covers only the document call and is gone before ShowAfterDelete can put
        // up a failure box.
        wxBusyCursor busy;
        outcome = m_parts.document->DeleteRows(rows);
    }
    ShowAfterDelete(outcome);
}

void SlotCommands::MoveSeveral(const std::vector<std::size_t>& rows, int step)
{
    // The shown slot moves with the block and stays shown, as one moved slot does.
    const std::size_t current = m_parts.slots->SelectedRow();
    const DocumentOutcome outcome = m_parts.document->MoveRows(rows, step);
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    // Shifting the current row by `step` keeps it on the same slot: current 5 moved up with step
    // -1 becomes 4. If that row is not among outcome.rows, SlotListView::SelectRows uses the first
    // of them.
    SelectRows(outcome.rows, current + static_cast<std::size_t>(step));
}

void SlotCommands::SelectRows(const std::vector<std::size_t>& rows, std::size_t current)
{
    m_parts.slots->SelectRows(rows, current);
    // Selecting from code raises no list event, so the optional selectionChanged callback is
    // called by hand.
    if (m_parts.selectionChanged)
        m_parts.selectionChanged();
}

void SlotCommands::TransferSeveral(const std::vector<std::size_t>& importRows)
{
    CostumeDocument& document = *m_parts.document;
    SlotListView& imports = *m_parts.importSlots;
    // As with one entry, only those with a thumbnail can be transferred.
    std::vector<std::size_t> rows;
    // An entry is kept only if its import record is an object with thumbnail text; the number
    // dropped here is reported at the end.
    for (std::size_t row : importRows) {
        const nlohmann::json* record = document.ImportRecord(document.ImportKeyAt(row));
        if (record && record->is_object() && ThumbnailText(document.ImportRecords(), *record))
            rows.push_back(row);
    }
    const std::size_t withoutThumbnail = importRows.size() - rows.size();
    // With no entry left, the document is not called at all.
    if (rows.empty()) {
        wxLogStatus(m_parts.frame, "None of the selected slots has a thumbnail to transfer");
        return;
    }
    const DocumentOutcome outcome = document.TransferRows(rows, m_parts.slots->SelectedRow());
    if (ShowFailure(outcome) || !outcome.Done()) {
        // A failed or idle transfer still shows the import entry again, so its preview and the
        // Transfer button are refreshed.
        m_show.ShowImport();
        return;
    }
    // The main selection moves to the outcome's row only when the main list had none; an existing
    // selection stays.
    if (outcome.row != kNoRow && m_parts.slots->SelectedRow() == kNoRow)
        m_parts.slots->Select(outcome.row);
    const std::size_t left = imports.Count();
    if (left == 0) {
        m_parts.transfer->Disable();
        m_parts.importThumbnail->Clear();
    } else {
        // The import selection lands on the lowest transferred index, clamped to the list's end.
        imports.Select(std::min(rows.front(), left - 1));
        m_show.ShowImport();
    }
    // outcome.notAdded counts kept entries the document did not add: 5 kept with 2 not added
    // reports 3.
    wxLogStatus(m_parts.frame, "Transferred %zu costume slots", rows.size() - outcome.notAdded);
    // A single warning box holds both kinds of skipped entries, one per line.
    if (outcome.notAdded > 0 || withoutThumbnail > 0) {
        wxString text;
        if (outcome.notAdded > 0)
            text << wxString::Format("Max Slot Reached: %zu slots were not transferred.", outcome.notAdded);
        if (withoutThumbnail > 0)
            text << (text.empty() ? "" : "\n")
                 << wxString::Format("%zu slots without a thumbnail were not transferred.", withoutThumbnail);
        wxMessageBox(text, "Transfer", wxOK | wxICON_WARNING | wxCENTRE, m_parts.frame);
    }
}
