// libFuzzer entry for the "picture" target; the check itself is in FuzzChecks.cpp.

#include <cstdio>
#include <cstdlib>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto fault = CheckFuzzInput("picture", std::string(reinterpret_cast<const char*>(data), size))) {
        std::fprintf(stderr, "picture: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
