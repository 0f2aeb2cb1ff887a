/*
 * Sums what each slot's record adds to the saved file and refuses a change that would make the
 * whole file, its frame for the given number of slots plus the records, longer than the save file
 * limit.
 */
#include "core/document/CostumeDocument.h"

#include "core/savefile/SaveFileLimit.h"
#include "core/savefile/SavedLength.h"

// Row `except` is left out of the sum, so a slot that a change replaces can be measured apart.
// dictionary.at throws for a key in the order that has no record.
std::uint64_t CostumeDocument::SavedRecordsLength(std::size_t except) const
{
    const std::vector<std::string>& keys = m_order.Keys();
    std::uint64_t length = 0;
    for (std::size_t row = 0; row < keys.size(); ++row)
        if (row != except)
            length += SavedRecordLength(m_data, m_data.dictionary.at(keys[row]));
    return length;
}

std::optional<DocumentOutcome> CostumeDocument::RefuseTooLarge(std::size_t slots, std::uint64_t recordsLength) const
{
    const std::uint64_t length = SavedFrameLength(m_data, slots) + recordsLength;
    // A length exactly at the limit is still accepted; nullopt means the file fits.
    if (length <= SaveFileLimit())
        return std::nullopt;
    DocumentOutcome outcome;
    outcome.result = DocumentOutcome::Result::TooLarge;
    outcome.why = SaveTooLargeText(length);
    return outcome;
}
