/*
 * Keeps the steps in a deque, with a done count that splits done from undone, a running byte total
 * and the done count the file holds. Every change to an entry's recorded size goes through
 * Remeasure, so m_bytes stays the sum of those sizes. Only Do calls DropOldest, which trims steps
 * from the front.
 */
#include "core/history/EditHistory.h"

#include <algorithm>
#include <utility>

EditHistory::EditHistory(std::size_t maxBytes) : m_maxBytes(maxBytes) {}

std::size_t EditHistory::Do(MainDocument& document, std::unique_ptr<EditStep> step)
{
    // Applies before touching the history, so a throw here leaves the steps and the saved mark
    // unchanged.
    const std::size_t row = step->Apply(document);
    while (m_steps.size() > m_done) {
        m_bytes -= m_steps.back().bytes;
        m_steps.pop_back();
    }
    // The state the file holds was one of the undone ones: out of reach now.
    if (m_saved && *m_saved > m_done)
        m_saved.reset();
    // Pushed with 0 bytes so that Remeasure, which first subtracts the entry's old count, adds
    // only the new one.
    m_steps.push_back({std::move(step), 0});
    Remeasure(m_steps.back());
    ++m_done;
    DropOldest();
    return row;
}

std::size_t EditHistory::Undo(MainDocument& document)
{
    if (!CanUndo())
        return kNoRow;
    Entry& entry = m_steps[m_done - 1];
    const std::size_t row = entry.step->Revert(document);
    --m_done;
    // A step's size changes with its state (a delete holds the record only while done), so it is
    // measured again after each Undo and Redo.
    Remeasure(entry);
    return row;
}

std::size_t EditHistory::Redo(MainDocument& document)
{
    if (!CanRedo())
        return kNoRow;
    Entry& entry = m_steps[m_done];
    const std::size_t row = entry.step->Apply(document);
    ++m_done;
    Remeasure(entry);
    return row;
}

const char* EditHistory::UndoName() const
{
    return CanUndo() ? m_steps[m_done - 1].step->Name() : nullptr;
}

const char* EditHistory::RedoName() const
{
    return CanRedo() ? m_steps[m_done].step->Name() : nullptr;
}

void EditHistory::Clear()
{
    m_steps.clear();
    m_done = 0;
    m_saved = 0;
    m_bytes = 0;
    m_dropped = 0;
}

std::string EditHistory::DroppedStepsNotice() const
{
    if (m_dropped == 0)
        return std::string();
    const std::string bound = std::to_string(m_maxBytes / (1024 * 1024)) + " MB";
    if (m_dropped == 1)
        return "Oldest change dropped to keep the history within " + bound;
    return "Oldest " + std::to_string(m_dropped) + " changes dropped to keep the history within " + bound;
}

void EditHistory::MarkSaved()
{
    m_saved = m_done;
}

void EditHistory::ForgetSaved()
{
    m_saved.reset();
}

void EditHistory::Remeasure(Entry& entry)
{
    m_bytes -= entry.bytes;
    entry.bytes = entry.step->Bytes();
    m_bytes += entry.bytes;
}

void EditHistory::DropOldest()
{
    // Called right after a new step, which is the last one and done: it stays.
    while (m_steps.size() > 1 && m_bytes > m_maxBytes && m_done > 1) {
        m_bytes -= m_steps.front().bytes;
        m_steps.pop_front();
        --m_done;
        ++m_dropped;
        if (m_saved)
            m_saved = *m_saved == 0 ? std::optional<std::size_t>() : *m_saved - 1;
    }
}
