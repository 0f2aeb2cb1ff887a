#pragma once

// The undo history of the main document: the steps done since the file was
// opened, the steps undone since the last new change, and which state of the
// document its file holds.
//
// Memory is bounded: the oldest steps go once all steps together hold more
// than kHistoryBytes, however few are left; only the step just done stays
// whatever it holds. Undo and Redo move records between the document and the
// history and so never add memory; only a new step can make room necessary.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "core/history/EditSteps.h"

inline constexpr std::size_t kHistoryBytes = std::size_t(256) * 1024 * 1024;

class EditHistory
{
public:
    explicit EditHistory(std::size_t maxBytes = kHistoryBytes);

    // Applies a new step and keeps it; the undone steps can no longer be made
    // again. Returns the row to select. When the step throws, the document,
    // the history and the undone steps stay as they were.
    std::size_t Do(MainDocument& document, std::unique_ptr<EditStep> step);
    // Take back the last done step, or make the last undone one again. Return
    // the row to select; kNoRow, changing nothing, when there is no such
    // step. When the step throws, nothing changes.
    std::size_t Undo(MainDocument& document);
    std::size_t Redo(MainDocument& document);

    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    // The names of those steps, or nullptr when there is none.
    const char* UndoName() const;
    const char* RedoName() const;
    // Those steps themselves, or nullptr when there is none.
    const EditStep* StepToUndo() const { return CanUndo() ? m_steps[m_done - 1].step.get() : nullptr; }
    const EditStep* StepToRedo() const { return CanRedo() ? m_steps[m_done].step.get() : nullptr; }

    // A new document: no steps, and the document is what its file holds.
    void Clear();
    // The file now holds the document as it is.
    void MarkSaved();
    // What the file holds is unknown (a save that may not have reached the
    // disk): no state of the document counts as saved any more.
    void ForgetSaved();
    // True when the document is in the state its file holds.
    bool MatchesSavedFile() const { return m_saved && *m_saved == m_done; }

    std::size_t StepCount() const { return m_steps.size(); }
    std::size_t Bytes() const { return m_bytes; }
    std::size_t MaxBytes() const { return m_maxBytes; }
    // How many of the oldest steps were dropped for room since the history
    // was cleared: those changes can no longer be taken back.
    std::size_t DroppedSteps() const { return m_dropped; }
    // Says so for the Edit menu ("Oldest 3 changes dropped to keep the
    // history within 256 MB"); empty when none were dropped.
    std::string DroppedStepsNotice() const;

private:
    struct Entry
    {
        std::unique_ptr<EditStep> step;
        std::size_t bytes;
    };

    void Remeasure(Entry& entry);
    void DropOldest();

    std::size_t m_maxBytes;
    std::deque<Entry> m_steps;
    std::size_t m_done = 0;           // steps [0, m_done) are done, the rest undone
    std::optional<std::size_t> m_saved = 0; // the value of m_done that the file holds
    std::size_t m_bytes = 0;
    std::size_t m_dropped = 0;
};
