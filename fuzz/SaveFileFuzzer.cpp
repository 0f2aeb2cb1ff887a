// libFuzzer entry for the "savefile" target; the check itself is in FuzzChecks.cpp.

#include <cstdio>
#include <cstdlib>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto fault = CheckSaveFileBytes(data, size)) {
        std::fprintf(stderr, "savefile: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
