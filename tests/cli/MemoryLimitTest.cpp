// costume-tool under a limit on its address space (RLIMIT_AS through
// prlimit): a file loads wherever it fits, and one that does not fit is
// said to need more memory, never called broken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/FileBytes.h"
#include "support/Fixtures.h"
#include "support/OtherUser.h"

using nlohmann::json;

namespace {

constexpr unsigned long long MiB = 1024 * 1024;

// A valid save of about 8 MB: eight slots with a 1 MB parameter each.
std::string EightMegabyteSave()
{
    json dictionary = json::object();
    for (int i = 0; i < 8; ++i)
        dictionary["Player00" + std::to_string(i)] = CostumeRecord({{"characterKind", 1}, {"blob", std::string(MiB, 'a')}});
    return SaveFileText(InnerDocument(dictionary));
}

struct LimitedRun
{
    int status;
    std::string output;
};

LimitedRun ToolUnderLimit(unsigned long long limit, const std::vector<std::string>& args, const TempDir& dir)
{
    std::vector<std::string> all = {"/usr/bin/prlimit", "--as=" + std::to_string(limit), COSTUME_TOOL_PATH};
    all.insert(all.end(), args.begin(), args.end());
    const auto report = dir.Path() / "report.txt";
    const int status = RunProgram(all, report);
    return {status, ReadAll(report)};
}

// Sanitizer builds reserve terabytes of address space and cannot start under
// any limit at all.
bool ToolRunsUnderALimit(const TempDir& dir)
{
    return ToolUnderLimit(1024 * MiB, {"--version"}, dir).status == 0;
}

} // namespace

TEST(ToolMemoryLimit, LoadsWhereTheFileFitsAndNamesLackOfMemoryWhereItDoesNot)
{
    TempDir dir;
    if (!ToolRunsUnderALimit(dir))
        GTEST_SKIP() << "costume-tool does not start under an address-space limit here (a sanitizer build)";
    const auto save = dir.Write("costume.sav", EightMegabyteSave());

    // About twice what the load needs: room kept on the heap for loading
    // must not count against it.
    const LimitedRun fits = ToolUnderLimit(160 * MiB, {"list", save.string()}, dir);
    EXPECT_EQ(fits.status, 0) << fits.output;
    EXPECT_NE(fits.output.find("Player007"), std::string::npos) << fits.output;

    // Too little for the file: the reason is memory, with the file's size,
    // and nothing says the file is broken.
    const std::string lackOfMemory =
        "There is not enough memory to open the file (" + ReadableSize(std::filesystem::file_size(save)) + ").";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", save.string()}, std::vector<std::string>{"check", save.string()}}) {
        SCOPED_TRACE(args.front());
        const LimitedRun tight = ToolUnderLimit(40 * MiB, args, dir);
        EXPECT_EQ(tight.status, 1) << tight.output;
        EXPECT_NE(tight.output.find(lackOfMemory), std::string::npos)
            << tight.output;
        EXPECT_EQ(tight.output.find("Incorrect Data Format"), std::string::npos) << tight.output;
        EXPECT_EQ(tight.output.find("bad_alloc"), std::string::npos) << tight.output;
    }
}
