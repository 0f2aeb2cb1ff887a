// The costume document's costume codes: pasted codes become new slots.

#include <utility>

#include "core/code/CostumeCode.h"
#include "core/document/CostumeDocument.h"
#include "core/document/OutcomeMaking.h"
#include "core/history/BatchSteps.h"
#include "core/savefile/SlotNaming.h"

// Every text is read before anything is added, so the first code that cannot be read returns
// PictureFailed with its reason and no slot goes in. The costumes of all codes are gathered in the
// order of `texts` and, within a code, in the order the code holds them.
DocumentOutcome CostumeDocument::AddCodes(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return Outcome(DocumentOutcome::Result::Nothing);
    std::vector<nlohmann::json> records;
    for (const std::string& text : texts) {
        std::vector<nlohmann::json> read;
        std::string why;
        // The records already gathered from earlier codes are dropped here with the rest.
        if (!ReadCostumeCode(text, read, why))
            return Outcome(DocumentOutcome::Result::PictureFailed, CutForDisplay(why));
        for (nlohmann::json& record : read)
            records.push_back(std::move(record));
    }
    return AddRecordsAtEnd(std::move(records), kPasteCodeStep);
}

// New slots go in after the last row.
DocumentOutcome CostumeDocument::AddRecordsAtEnd(std::vector<nlohmann::json> records, const char* stepName)
{
    const std::size_t count = m_order.Count();
    if (count >= kSlotLimit) {
        DocumentOutcome outcome = Outcome(DocumentOutcome::Result::SlotLimit);
        outcome.notAdded = records.size();
        return outcome;
    }
    // The slot limit caps how many go in. For example, with 3 places left and 5 records, the first
    // 3 are added and the outcome's notAdded is 2.
    const std::size_t added = records.size() < kSlotLimit - count ? records.size() : kSlotLimit - count;
    std::unique_ptr<EditStep> group;
    try {
        std::vector<std::unique_ptr<EditStep>> steps;
        // Names are picked from a local copy of the counter, so m_counter is not changed here, and
        // each name in the batch is picked past the ones before it.
        std::uint32_t counter = m_counter;
        for (std::size_t i = 0; i < added; ++i) {
            std::string name = NextFreeSlotName("NewSlot", counter, m_data.dictionary);
            // Undone, the last slot before the batch is selected again.
            steps.push_back(MakeInsertSlotStep(kAddSlotStep, std::move(name), count + i, std::move(records[i]),
                                               counter, count > 0 ? count - 1 : 0));
        }
        // The whole batch is one history step, and undoing it selects the last slot that stood
        // before the batch.
        group = MakeStepGroup(stepName, std::move(steps), count, count > 0 ? count - 1 : 0);
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    DocumentOutcome outcome = DoStep(std::move(group));
    // The new slots stand at rows count to count + added - 1, and the first of them is selected.
    if (outcome.Done()) {
        outcome.row = count;
        outcome.rows.clear();
        for (std::size_t i = 0; i < added; ++i)
            outcome.rows.push_back(count + i);
        outcome.notAdded = records.size() - added;
    }
    return outcome;
}
