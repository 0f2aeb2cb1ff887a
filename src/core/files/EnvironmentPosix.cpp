#include "core/files/Environment.h"

#include <cstdlib>

bool ReadEnvironmentVariable(const char* name, std::string& value)
{
    // Paths here are bytes, UTF-8 by convention; no locale conversion.
    const char* raw = std::getenv(name);
    if (!raw)
        return false;
    value = raw;
    return true;
}
