#pragma once

// What one operation of the costume document did, for the window to show:
// whether it changed anything, the row to select, the words for the status
// line, or why it did not happen (and what only the user can answer).

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/FileStamp.h"
#include "core/files/SafeFileWrite.h"
#include "core/history/EditSteps.h"
#include "core/savefile/LoadCostumeSave.h"

// A picture that Add from Pictures did not take, and why.
struct RefusedPicture
{
    std::filesystem::path path;
    std::string why; // readable and cut to kMessageLength
};

struct DocumentOutcome
{
    enum class Result
    {
        Done,          // the document changed (or was saved)
        Nothing,       // nothing to do: no such row, nothing to undo, the same value
        Failed,        // `why` says why; the document is as it was
        SlotLimit,     // the list holds kSlotLimit slots already
        PictureFailed, // the picture could not be read: `why`
        TooLarge,      // the saved file would pass the save file limit: `why` names both sizes
        LoadFailed,    // `problem` says why
        AccessDenied,  // Save: this user may not write the file
        AskReplace,    // Save: another program changed the file (the version `seen`)
        AskOverwrite,  // Save: a file is there; replace it?
        Cancelled,     // Save: the file changed again and replacing it was declined
        WriteFailed,   // Save: `why` (and `write`) say why
    };
    Result result = Result::Nothing;
    // The main list's row to select afterwards; kNoRow for none.
    std::size_t row = kNoRow;
    // The import list's row that a step took out or put back (the last one,
    // for several); kNoRow when the import list did not change.
    std::size_t importRow = kNoRow;
    // The name of the step done, undone or redone ("Delete Slot").
    std::string step;
    // Readable and cut to kMessageLength.
    std::string why;
    LoadProblem problem;
    FileStamp seen;
    SafeWriteResult write;

    // The operations on several slots:
    // the main rows their slots stand at afterwards (the new slots, the moved
    // ones, also when a move of several is undone or redone), ascending;
    std::vector<std::size_t> rows;
    // the pictures Add from Pictures refused, in the order given (the others
    // were added);
    std::vector<RefusedPicture> refused;
    // how many pictures or import entries were left out because the list
    // reached kSlotLimit.
    std::size_t notAdded = 0;

    bool Done() const { return result == Result::Done; }
};
