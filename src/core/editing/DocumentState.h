#pragma once

// Whether the main document holds changes that are not in its file, and
// whether that file was changed by someone else (the game, say) since the
// editor read or wrote it. Neither needs a window, so the rules live here and
// the window only asks the questions.

#include "core/files/FileStamp.h"

class DocumentState
{
public:
    // An edit, add, delete, move, transfer or overwrite.
    void MarkChanged() { m_changed = true; }
    bool HasChanges() const { return m_changed; }
    // Undo and Redo bring the document back to the state its file holds, or
    // away from it: the edit history knows which.
    void SetChanged(bool changed) { m_changed = changed; }

    // The document now matches its file, as stamped just before it was read
    // or just after it was written.
    void MatchesFile(const FileStamp& stamp)
    {
        m_changed = false;
        m_stamp = stamp;
    }

    // True when the file on disk is no longer the one the editor read or
    // wrote last: size, modification time or content differ, or it appeared
    // or vanished. A file the editor never read counts as known when absent.
    bool ChangedOnDisk(const FileStamp& now) const { return now != m_stamp; }

    // The stamp of the file as the document last matched it.
    const FileStamp& KnownStamp() const { return m_stamp; }

private:
    bool m_changed = false;
    FileStamp m_stamp;
};
