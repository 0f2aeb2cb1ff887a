/*
 * Reads an environment variable through the UTF-16 environment, converting the name in and the
 * value out.
 */
#include "core/files/Environment.h"

#include <cstdlib>

#include "core/files/WindowsCalls.h"

bool ReadEnvironmentVariable(const char* name, std::string& value)
{
    const wchar_t* raw = ::_wgetenv(WideFromUtf8(name).c_str());
    if (!raw)
        return false;
    value = Utf8FromWide(raw);
    return true;
}
