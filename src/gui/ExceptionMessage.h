#pragma once

#include <cstddef>
#include <exception>

#include <wx/string.h>

#include "core/savefile/SlotNaming.h"

// The "Exception Caught" box: the one place where caught exceptions are shown.
void ShowExceptionMessage(std::exception_ptr e);

// What that box says about the exception, cut to at most maxBytes.
wxString ExceptionText(std::exception_ptr e, std::size_t maxBytes = kMessageLength);
