/*
 * Builds composite steps out of single-slot steps. A group applies its children in order and
 * reverts them in reverse, and when one fails it takes back the part already done before
 * rethrowing. MakeMoveRowsStep turns a move of several rows into a series of adjacent swaps and
 * wraps them in a group. It then records, through RowsAfterMove, the rows the moved entries stand
 * at each way.
 */
#include "core/history/BatchSteps.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// The row to select after a group: the requested row, or the last row when the list is shorter;
// kNoRow for an empty list. With 3 entries, row 5 gives 2.
std::size_t ClampedRow(const SlotOrder& order, std::size_t row)
{
    const std::size_t count = order.Count();
    return count == 0 ? kNoRow : std::min(row, count - 1);
}

class StepGroup final : public EditStep
{
public:
    StepGroup(const char* name, std::vector<std::unique_ptr<EditStep>> steps, std::size_t rowAfterApply,
              std::size_t rowAfterRevert)
        : m_name(name), m_steps(std::move(steps)), m_rowAfterApply(rowAfterApply), m_rowAfterRevert(rowAfterRevert)
    {
    }

    const char* Name() const override { return m_name; }

    std::size_t Apply(MainDocument& document) override
    {
        std::size_t done = 0;
        try {
            for (; done < m_steps.size(); ++done)
                m_steps[done]->Apply(document);
        } catch (...) {
            // Whole or not at all: what was done goes back. Those steps were
            // just applied, so taking them back does not fail short of memory.
            while (done > 0)
                m_steps[--done]->Revert(document);
            throw;
        }
        return ClampedRow(document.order, m_rowAfterApply);
    }

    std::size_t Revert(MainDocument& document) override
    {
        std::size_t left = m_steps.size();
        try {
            for (; left > 0; --left)
                m_steps[left - 1]->Revert(document);
        } catch (...) {
            // The Revert of step left-1 threw and left that step as it was, so applying again from
            // index left onward restores, in their original order, the steps already reverted.
            for (; left < m_steps.size(); ++left)
                m_steps[left]->Apply(document);
            throw;
        }
        return ClampedRow(document.order, m_rowAfterRevert);
    }

    std::vector<std::size_t> MovedRows(bool applied) const override
    {
        return applied ? m_movedAfterApply : m_movedAfterRevert;
    }

    // The rows a group that moves slots leaves them at, each way.
    void SetMovedRows(std::vector<std::size_t> afterApply, std::vector<std::size_t> afterRevert)
    {
        m_movedAfterApply = std::move(afterApply);
        m_movedAfterRevert = std::move(afterRevert);
    }

    std::size_t Bytes() const override
    {
        // Counts the group itself, its pointer array and both row vectors by capacity, then adds
        // each child's own estimate.
        std::size_t bytes = sizeof *this + m_steps.capacity() * sizeof m_steps.front() +
                            (m_movedAfterApply.capacity() + m_movedAfterRevert.capacity()) * sizeof(std::size_t);
        for (const auto& step : m_steps)
            bytes += step->Bytes();
        return bytes;
    }

private:
    const char* m_name;
    std::vector<std::unique_ptr<EditStep>> m_steps;
    std::size_t m_rowAfterApply;
    std::size_t m_rowAfterRevert;
    std::vector<std::size_t> m_movedAfterApply;
    std::vector<std::size_t> m_movedAfterRevert;
};

} // namespace

std::unique_ptr<EditStep> MakeStepGroup(const char* name, std::vector<std::unique_ptr<EditStep>> steps,
                                        std::size_t rowAfterApply, std::size_t rowAfterRevert)
{
    return std::make_unique<StepGroup>(name, std::move(steps), rowAfterApply, rowAfterRevert);
}

std::unique_ptr<EditStep> MakeMoveRowsStep(const std::vector<std::size_t>& rows, int step)
{
    if (rows.empty() || step == 0 || (step < 0 && rows.front() == 0))
        throw std::invalid_argument("no room to move the slots");
    // Up, from the top: each entry changes places with the one above it,
    // which then passes the rest of its run one by one. Down, the same from
    // the bottom.
    std::vector<std::unique_ptr<EditStep>> swaps;
    swaps.reserve(rows.size());
    if (step < 0) {
        // Example, up with rows {2,3,6}: the swaps are (2,1), (3,2), (6,5). The entry at row 1
        // goes to 2 and then to 3, so the entries from 2 and 3 land at 1 and 2 with it below them,
        // and the entry at 6 goes to 5. RowsAfterMove gives {1,2,5}.
        for (const std::size_t row : rows)
            swaps.push_back(MakeMoveSlotStep(row, row - 1));
    } else {
        // Down walks from the last row, so each swap lets the neighbour below move up past the
        // entries of its run that are still to move.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            swaps.push_back(MakeMoveSlotStep(*row, *row + 1));
    }
    const std::size_t first = rows.front();
    auto group = std::make_unique<StepGroup>(step < 0 ? kMoveSlotsUpStep : kMoveSlotsDownStep, std::move(swaps),
                                             step < 0 ? first - 1 : first + 1, first);
    // The rows as given are where the entries stand after Revert.
    group->SetMovedRows(RowsAfterMove(rows, step), rows);
    return group;
}

std::vector<std::size_t> RowsAfterMove(std::vector<std::size_t> rows, int step)
{
    for (std::size_t& row : rows)
        row = step < 0 ? row - 1 : row + 1;
    return rows;
}
