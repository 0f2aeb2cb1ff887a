// libFuzzer entry for the "base64" target; the check itself is in FuzzChecks.cpp.

#include <cstdio>
#include <cstdlib>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto fault = CheckBase64(data, size)) {
        std::fprintf(stderr, "base64: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
