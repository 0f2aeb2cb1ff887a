#pragma once

// The commands that change the main list: Add, Delete, Move Up and Move
// Down, Transfer from the import list, and Undo and Redo. Each calls the
// document and shows the outcome: the box for a failure, the slot it
// changed.

#include <cstddef>
#include <vector>

#include "gui/WindowParts.h"

struct DocumentOutcome;
class SlotShow;

class SlotCommands
{
public:
    SlotCommands(const WindowParts& parts, SlotShow& show) : m_parts(parts), m_show(show) {}

    void Add();
    void Delete();
    // `step` -1 moves the selected slot up, +1 down.
    void Move(int step);
    void Transfer();
    void StepThroughHistory(bool redo);
    // Selects the rows (the current one among them) after an operation on
    // several slots; the Gallery follows.
    void SelectRows(const std::vector<std::size_t>& rows, std::size_t current);

private:
    // With several slots or import entries selected (SlotCommandsSeveral.cpp).
    void DeleteSeveral(const std::vector<std::size_t>& rows);
    // The slot that took the deleted ones' place, or nothing when none is left.
    void ShowAfterDelete(const DocumentOutcome& outcome);
    void MoveSeveral(const std::vector<std::size_t>& rows, int step);
    void TransferSeveral(const std::vector<std::size_t>& importRows);

    const WindowParts& m_parts;
    SlotShow& m_show;
};
