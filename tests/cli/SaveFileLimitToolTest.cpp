// costume-tool never writes a save file that it could not open again: each
// command that makes the file larger refuses, naming the size the file would
// reach and the limit, and writes nothing. Tried at a limit of a few kilobytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/savefile/SaveFileLimit.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

// Sets the save-file limit in the constructor and passes 0 in the destructor, so the lowered limit
// lasts only for the object's scope. It is reset even when a failed ASSERT returns early from the
// test.
class LoweredLimit
{
public:
    explicit LoweredLimit(std::uint64_t bytes) { SetSaveFileLimitForTests(bytes); }
    ~LoweredLimit() { SetSaveFileLimitForTests(0); }
};

// Maps each file name directly in the folder to its full contents. Comparing two snapshots catches
// any file that was added, removed or changed.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadAll(entry.path());
    return files;
}

} // namespace

TEST(CostumeToolLimit, ACommandThatWouldPassTheLimitWritesNothing)
{
    // A 3000-character note makes the record each command adds large, so every command clearly
    // enlarges the file.
    const std::string note(3000, 'n');
    // One slot, Player000, which import replaces and which add and transfer append after.
    const std::string original = SaveFileText(InnerDocument({{"Player000", CostumeRecord({{"characterKind", 1}})}}));
    const std::string from =
        SaveFileText(InnerDocument({{"big", CostumeRecord({{"characterKind", 1}, {"note", note}})}}));
    // The picture's first text chunk carries a costume holding the same long note, so add and
    // import grow the file as much as transfer does.
    const std::string picture = PngWithChunksAtEnd(
        {TextChunk("cPRp", R"({"characterKind":4,"note":")" + note + "\"}"), TextChunk("rJHo", "0"),
         TextChunk("tMNl", QuadrantPngBase64(2, 2, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                             {9, 9, 9, 255}))});
    const std::vector<std::vector<std::string>> commands = {
        {"add", "@/save/costume.sav", "@/big.png"},
        {"transfer", "@/save/costume.sav", "@/from.sav", "big"},
        {"import", "@/save/costume.sav", "Player000", "@/big.png"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        TempDir dir;
        std::vector<std::string> args = command;
        // Replaces a leading "@/" with the folder path, e.g. "@/big.png" becomes the folder joined
        // with "big.png".
        for (std::string& arg : args)
            if (arg[0] == '@')
                arg = (dir.Path() / arg.substr(2)).string();
        dir.Write("big.png", picture);
        dir.Write("from.sav", from);
        // Captures args by reference and returns the exit status with standard error; standard
        // output is discarded.
        const auto run = [&] {
            std::ostringstream out, err;
            const int status = RunCostumeTool(args, out, err);
            return std::make_pair(status, err.str());
        };

        // The size the command makes, measured by running it.
        const fs::path save = dir.Write("save/costume.sav", original);
        // The first run, at the normal limit, measures the size the command produces. The safety
        // copy is then removed and the original rewritten, so the folder is back to its starting
        // state before the refused run.
        ASSERT_EQ(run().first, kExitOk);
        const std::uint64_t after = fs::file_size(save);
        fs::remove(dir.Path() / "save/costume.sav.bak");
        dir.Write("save/costume.sav", original);
        const auto before = Snapshot(save.parent_path());

        {
            // One byte below the measured size the command must refuse. For example, with after =
            // 5000 the message names 5000 bytes and a limit of 4999 bytes.
            LoweredLimit limit(after - 1);
            const auto [status, err] = run();
            EXPECT_EQ(status, kExitFailed) << err;
            EXPECT_NE(err.find("The save file would reach " + ReadableSize(after) + " (" + std::to_string(after) +
                               " bytes), more than the " + ReadableSize(after - 1) + " (" +
                               std::to_string(after - 1) + " bytes) that can be opened again."),
                      std::string::npos)
                << err;
            EXPECT_EQ(Snapshot(save.parent_path()), before) << "no .bak, no temporary file, the file byte-identical";
        }
        // The limit is inclusive: a file exactly at it must still be written.
        LoweredLimit limit(after);
        const auto [status, err] = run();
        EXPECT_EQ(status, kExitOk) << "refused at the limit itself: " << err;
        EXPECT_EQ(fs::file_size(save), after);

        // What it wrote, it reads again; past the limit, it reads nothing.
        std::ostringstream out, listErr;
        EXPECT_EQ(RunCostumeTool({"list", save.string()}, out, listErr), kExitOk) << listErr.str();
        // Both limits are alive here; lower is destroyed first, and each destructor passes 0.
        // Reading must refuse the same file that writing just produced, which shows that reading
        // and writing share one bound.
        LoweredLimit lower(after - 1);
        EXPECT_EQ(RunCostumeTool({"list", save.string()}, out, listErr), kExitFailed);
    }
}
