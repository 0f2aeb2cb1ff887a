#pragma once

#include <exception>

// The "Exception Caught" box: the one place where caught exceptions are shown.
void ShowExceptionMessage(std::exception_ptr e);
