#pragma once

// For the document's own source files: outcomes, and a fault's reason.

#include <exception>
#include <string>
#include <utility>

#include "core/document/DocumentOutcome.h"
#include "core/savefile/SlotNaming.h"

// The reason the fault being handled gave, as the window's "Exception
// Caught" box words it. Call only inside a catch block.
inline std::string CurrentFailure()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return CutForDisplay(error.what());
    } catch (...) {
        return "Unknown error";
    }
}

inline DocumentOutcome Outcome(DocumentOutcome::Result result, std::string why = std::string())
{
    DocumentOutcome outcome;
    outcome.result = result;
    outcome.why = std::move(why);
    return outcome;
}
