#pragma once

// The commands that change the main list: Add, Delete, Move Up and Move
// Down, Transfer from the import list, and Undo and Redo. Each calls the
// document and shows the outcome: the box for a failure, the slot it
// changed.

#include "gui/WindowParts.h"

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

private:
    const WindowParts& m_parts;
    SlotShow& m_show;
};
