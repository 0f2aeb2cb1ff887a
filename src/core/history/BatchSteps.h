#pragma once

// Changes to several slots at once that the history takes back and makes
// again as one step: slots added from pictures, several deleted, a selection
// moved, several transferred. Each is a group of the single-slot steps, so a
// batch changes the document exactly as those steps one after another would,
// and the views hear it entry by entry, as the steps run.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/history/EditSteps.h"

// The names the Edit menu gives the batches ("Undo Delete Slots").
inline constexpr const char* kAddFromPicturesStep = "Add from Pictures";
inline constexpr const char* kDeleteSlotsStep = "Delete Slots";
inline constexpr const char* kMoveSlotsUpStep = "Move Slots Up";
inline constexpr const char* kMoveSlotsDownStep = "Move Slots Down";
inline constexpr const char* kTransferSlotsStep = "Transfer Slots";

// The steps applied in order and reverted in the reverse order, as one step
// named `name`. All or nothing: when one throws, the ones done before it are
// taken back and the exception goes on. Applying selects `rowAfterApply`,
// reverting `rowAfterRevert` (each the last row when the list is shorter).
std::unique_ptr<EditStep> MakeStepGroup(const char* name, std::vector<std::unique_ptr<EditStep>> steps,
                                        std::size_t rowAfterApply, std::size_t rowAfterRevert);

// Moves the entries at `rows` (ascending, distinct) one place up (`step` -1)
// or down (+1), each past the entry beside it that is not among them: a run
// of neighbours moves as one block, the gaps between runs stay. The rows must
// leave room: the first above row 0 for up, the last below the end for down.
// Selects the new row of the first entry; undone, its old row. Names the
// rows of all of them, each way (MovedRows).
std::unique_ptr<EditStep> MakeMoveRowsStep(const std::vector<std::size_t>& rows, int step);

// Where the entries at `rows` (ascending) stand after moving one place up
// (`step` -1) or down (+1): each moves by one, the neighbours fill the gaps.
std::vector<std::size_t> RowsAfterMove(std::vector<std::size_t> rows, int step);
