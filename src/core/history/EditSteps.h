#pragma once

// The changes to the main document that the edit history can take back and
// make again. Each step holds only what the document does not hold at the
// moment: a deleted record while the delete is done, an added one while the
// add is undone, the other version of a replaced value. Applying or reverting
// a step exchanges that with the document, so a step never keeps a second
// copy of anything the document still has.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/history/SlotOrder.h"
#include "core/savefile/CostumeSaveData.h"

// The list of the import file that a transfer takes its entry from. `file`
// tells the import files opened one after another apart: a transfer from
// another file leaves this list alone.
struct ImportSlots
{
    SlotOrder& order;
    std::uint64_t file;
    // Set by a step that put an entry back or took one out: its row.
    std::size_t changedRow = std::numeric_limits<std::size_t>::max();
};

// Everything a step may change: the records, the order of the list, the
// counter that numbers new slot names and, when there is one, the import list.
struct MainDocument
{
    CostumeSaveData& data;
    SlotOrder& order;
    std::uint32_t& slotNameCounter;
    ImportSlots* import = nullptr;
};

// A row of the list to select after a step; none when the list is empty.
inline constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

// The names the Edit menu gives the steps ("Undo Delete Slot").
inline constexpr const char* kAddSlotStep = "Add Slot";
inline constexpr const char* kDeleteSlotStep = "Delete Slot";
inline constexpr const char* kMoveSlotUpStep = "Move Slot Up";
inline constexpr const char* kMoveSlotDownStep = "Move Slot Down";
inline constexpr const char* kEditValueStep = "Edit Value";
inline constexpr const char* kOverwriteStep = "Overwrite Costume";
inline constexpr const char* kTransferStep = "Transfer Slot";

class EditStep
{
public:
    virtual ~EditStep() = default;
    virtual const char* Name() const = 0;
    // Makes the change (the first time, and again on Redo), or takes it back.
    // Either changes the document completely or throws and leaves it as it
    // was: a document that does not hold what the step expects is refused.
    // Returns the row to select afterwards: the slot the step changed, or
    // where the selection stood before it.
    virtual std::size_t Apply(MainDocument& document) = 0;
    virtual std::size_t Revert(MainDocument& document) = 0;
    // The memory the step holds, roughly.
    virtual std::size_t Bytes() const = 0;
    // The single value the step replaces, as member keys from the record
    // down, so that a view can show it again; null for any other change.
    virtual const std::vector<std::string>* ChangedValuePath() const { return nullptr; }
    // For a step that moves several slots: the rows they stand at after
    // Apply (`applied`) or Revert, ascending, so that a view can select them
    // all again; empty for any other step.
    virtual std::vector<std::size_t> MovedRows(bool applied) const
    {
        (void)applied;
        return {};
    }
};

// A new slot: `record` under the new name `key` at list position `position`;
// the name counter becomes `counterAfter` and goes back on Revert. Reverting
// selects `rowAfterRevert` (or the last row when the list is shorter).
std::unique_ptr<EditStep> MakeInsertSlotStep(const char* name, std::string key, std::size_t position,
                                             nlohmann::json record, std::uint32_t counterAfter,
                                             std::size_t rowAfterRevert);
// A slot transferred from the import list: an insert as above that also takes
// `importKey` out of the import list at `importPosition`, and puts it back
// there on Revert, while that list still shows the import file `importFile`.
std::unique_ptr<EditStep> MakeTransferSlotStep(std::string key, std::size_t position, nlohmann::json record,
                                               std::uint32_t counterAfter, std::size_t rowAfterRevert,
                                               std::string importKey, std::size_t importPosition,
                                               std::uint64_t importFile);
// Deleting the slot at list position `position`, whose key is `key`.
std::unique_ptr<EditStep> MakeDeleteSlotStep(std::string key, std::size_t position);
// Exchanging the entries at `from` and `to`; named by the direction.
std::unique_ptr<EditStep> MakeMoveSlotStep(std::size_t from, std::size_t to);
// Replacing the value at `path` (member keys from the record down; empty for
// the whole record) in the record `key`, listed at `row`, with `value`.
std::unique_ptr<EditStep> MakeReplaceValueStep(const char* name, std::string key, std::size_t row,
                                               std::vector<std::string> path, nlohmann::json value);

// The memory a JSON value holds, roughly: nodes, strings and containers.
std::size_t JsonBytes(const nlohmann::json& value);
