#pragma once

// Showing the selected slot of the main list (thumbnail, parameters, the
// buttons that need a shown slot) and of the import list (its thumbnail and
// the transfer button), and emptying those views again.

#include <cstddef>
#include <exception>
#include <string>

#include "gui/WindowParts.h"

class SlotShow
{
public:
    // A slot that cannot be shown is reported in a box, or, while the
    // Gallery is browsed, in the status line so that moving on is never
    // interrupted.
    enum class Problems
    {
        InBox,
        InStatusLine
    };

    explicit SlotShow(const WindowParts& parts) : m_parts(parts) {}

    // Shows the slot selected in the main list.
    void ShowMain(Problems problems = Problems::InBox);
    // With several slots selected, what acts on one slot only is shut.
    void FollowSelectionCount();
    // After the last slot went: nothing is shown, Add stays usable.
    void ShowNoMain();
    // Before another main file: no list, nothing shown, no slot command.
    void ClearMain();
    void EnableSlotCommands(bool enable);
    void ReportProblemInStatusLine(std::exception_ptr error);
    void ReportProblemInStatusLine(const std::string& why);

    // Shows the selected import slot's thumbnail.
    void ShowImport();
    void ClearImportPreview();
    // After a step put an import entry back at `row` or took it out: the
    // list selects and shows that entry, or the one that took its place.
    void FollowImportList(std::size_t row);

private:
    void ShowSelectedSlot(Problems problems);
    const WindowParts& m_parts;
};
