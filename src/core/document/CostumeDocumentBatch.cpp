// The costume document's operations on several slots at once. Each builds
// the single-slot steps for its slots, checks everything that can fail
// before any of them runs, and hands them to the history as one group.

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/document/CostumeDocument.h"
#include "core/document/OutcomeMaking.h"
#include "core/editing/CharacterKind.h"
#include "core/history/BatchSteps.h"
#include "core/savefile/SavedLength.h"
#include "core/savefile/SlotNaming.h"

namespace {

// The rows ascending, each once; false when one is not below `count`.
bool SortedRows(std::vector<std::size_t> rows, std::size_t count, std::vector<std::size_t>& sorted)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty() || rows.back() >= count)
        return false;
    sorted = std::move(rows);
    return true;
}

std::vector<std::size_t> Consecutive(std::size_t first, std::size_t count)
{
    std::vector<std::size_t> rows(count);
    for (std::size_t i = 0; i < count; ++i)
        rows[i] = first + i;
    return rows;
}

} // namespace

DocumentOutcome CostumeDocument::AddPictures(const std::vector<std::filesystem::path>& pictures)
{
    if (pictures.empty())
        return Outcome(DocumentOutcome::Result::Nothing);
    const std::size_t count = m_order.Count();
    if (count >= kSlotLimit) {
        DocumentOutcome outcome = Outcome(DocumentOutcome::Result::SlotLimit);
        outcome.notAdded = pictures.size();
        return outcome;
    }
    const std::size_t room = kSlotLimit - count;

    std::vector<RefusedPicture> refused;
    std::size_t notAdded = 0;
    std::unique_ptr<EditStep> group;
    std::size_t added = 0;
    std::uint64_t addedLength = 0;
    try {
        // Every picture is read before the first slot goes in: the ones that
        // fail are left out whole, and the list changes once.
        std::vector<std::unique_ptr<EditStep>> steps;
        std::uint32_t counter = m_counter;
        const nlohmann::json base = NewSlotRecord();
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (steps.size() == room) {
                notAdded = pictures.size() - i;
                break;
            }
            nlohmann::json record;
            const DocumentOutcome read = ReadPicture(pictures[i], base, record);
            if (!read.Done()) {
                refused.push_back({pictures[i], CutForDisplay(read.why)});
                continue;
            }
            const std::size_t at = count + steps.size();
            addedLength += SavedRecordLength(m_data, record);
            std::string name = NextFreeSlotName("NewSlot", counter, m_data.dictionary);
            // Undone, the last slot before the batch is selected again.
            steps.push_back(MakeInsertSlotStep(kAddSlotStep, std::move(name), at, std::move(record), counter,
                                               count > 0 ? count - 1 : 0));
        }
        added = steps.size();
        // A file that could not be opened again is never made: all or nothing.
        if (added > 0)
            if (auto tooLarge = RefuseTooLarge(count + added, SavedRecordsLength() + addedLength))
                return *tooLarge;
        if (added > 0)
            group = MakeStepGroup(kAddFromPicturesStep, std::move(steps), count, count > 0 ? count - 1 : 0);
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }

    DocumentOutcome outcome;
    if (group) {
        outcome = DoStep(std::move(group));
        if (outcome.Done()) {
            outcome.row = count;
            outcome.rows = Consecutive(count, added);
        }
    } else {
        outcome = Outcome(DocumentOutcome::Result::PictureFailed, refused.front().why);
    }
    if (outcome.Done() || outcome.result == DocumentOutcome::Result::PictureFailed) {
        outcome.refused = std::move(refused);
        outcome.notAdded = notAdded;
    }
    return outcome;
}

DocumentOutcome CostumeDocument::DeleteRows(const std::vector<std::size_t>& rows)
{
    std::vector<std::size_t> sorted;
    if (!SortedRows(rows, m_order.Count(), sorted))
        return Outcome(DocumentOutcome::Result::Nothing);
    if (sorted.size() == 1)
        return Delete(sorted.front());

    std::unique_ptr<EditStep> group;
    try {
        // From the bottom up, so the rows still to go keep their places.
        std::vector<std::unique_ptr<EditStep>> steps;
        steps.reserve(sorted.size());
        for (auto row = sorted.rbegin(); row != sorted.rend(); ++row)
            steps.push_back(MakeDeleteSlotStep(KeyAt(*row), *row));
        group = MakeStepGroup(kDeleteSlotsStep, std::move(steps), sorted.front(), sorted.front());
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    return DoStep(std::move(group));
}

DocumentOutcome CostumeDocument::MoveRows(const std::vector<std::size_t>& rows, int step)
{
    const std::size_t count = m_order.Count();
    std::vector<std::size_t> from;
    if (step == 0 || !SortedRows(rows, count, from) || (step < 0 && from.front() == 0) ||
        (step > 0 && from.back() + 1 >= count))
        return Outcome(DocumentOutcome::Result::Nothing);
    DocumentOutcome outcome;
    if (from.size() == 1) {
        outcome = Move(from.front(), step);
    } else {
        std::unique_ptr<EditStep> moves;
        try {
            moves = MakeMoveRowsStep(from, step);
        } catch (...) {
            return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
        }
        outcome = DoStep(std::move(moves));
    }
    if (outcome.Done())
        outcome.rows = RowsAfterMove(from, step);
    return outcome;
}

DocumentOutcome CostumeDocument::TransferRows(const std::vector<std::size_t>& importRows, std::size_t selected)
{
    const std::size_t count = m_order.Count();
    if (count >= kSlotLimit) {
        DocumentOutcome outcome = Outcome(DocumentOutcome::Result::SlotLimit);
        outcome.notAdded = importRows.size();
        return outcome;
    }
    std::vector<std::size_t> sorted;
    if (!SortedRows(importRows, m_importOrder.Count(), sorted))
        return Outcome(DocumentOutcome::Result::Nothing);
    const std::size_t at = selected >= count ? count : selected;
    const std::size_t notAdded = sorted.size() > kSlotLimit - count ? sorted.size() - (kSlotLimit - count) : 0;
    sorted.resize(sorted.size() - notAdded);
    if (sorted.size() == 1 && notAdded == 0) {
        DocumentOutcome outcome = Transfer(sorted.front(), selected);
        if (outcome.Done())
            outcome.rows = {at};
        return outcome;
    }

    std::unique_ptr<EditStep> group;
    try {
        std::vector<std::unique_ptr<EditStep>> steps;
        steps.reserve(sorted.size());
        std::uint32_t counter = m_counter;
        std::uint64_t addedLength = 0;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const std::string importKey = ImportKeyAt(sorted[i]);
            nlohmann::json record = ImportedRecord(importKey);
            addedLength += SavedRecordLength(m_data, record);
            std::string name = NextFreeSlotName("Import", counter, m_data.dictionary);
            // Each entry leaves the import list after the ones before it
            // did, so it stands i rows higher by then.
            steps.push_back(MakeTransferSlotStep(std::move(name), at + i, std::move(record), counter, at, importKey,
                                                 sorted[i] - i, m_importFile));
        }
        // A file that could not be opened again is never made: all or nothing.
        if (auto tooLarge = RefuseTooLarge(count + sorted.size(), SavedRecordsLength() + addedLength))
            return *tooLarge;
        group = MakeStepGroup(kTransferSlotsStep, std::move(steps), at, at);
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    DocumentOutcome outcome = DoStep(std::move(group));
    if (!outcome.Done())
        return outcome;
    // As after one transfer: the selection stays; an empty list selects the first new one.
    outcome.row = count == 0 ? 0 : kNoRow;
    outcome.rows = Consecutive(at, sorted.size());
    outcome.notAdded = notAdded;
    return outcome;
}

DocumentOutcome CostumeDocument::AdoptImport(LoadedCostumeSave&& save)
{
    ++m_importFile;
    m_importData = std::move(save.data);
    m_importOrder.Reset(std::move(save.slotNames));
    Notify(DocumentChange::Kind::ImportOpened);
    return Outcome(DocumentOutcome::Result::Done);
}
