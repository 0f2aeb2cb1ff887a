// Replays the kept fuzz inputs (seeds and every input that once failed)
// through the checks the fuzzers make, so a fixed fault stays fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzChecks.h"

namespace {

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplay, KeptInputsPassTheirTargetsChecks)
{
    const std::filesystem::path root = FUZZ_DIR;
    std::size_t seeds = 0;
    for (const std::string target : kFuzzTargets) {
        std::size_t count = 0;
        for (const char* kind : {"corpus", "regressions"}) {
            const auto folder = root / kind / target;
            if (!std::filesystem::is_directory(folder))
                continue;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                ++count;
                const auto fault = CheckFuzzInput(target, ReadWhole(entry.path()));
                EXPECT_FALSE(fault) << entry.path() << ": " << *fault;
            }
        }
        EXPECT_GT(count, 0u) << "no kept inputs for " << target;
        seeds += count;
    }
    EXPECT_GT(seeds, 10u);
}

} // namespace
