// costume-tool.exe itself on Windows: pictures through standard output byte
// for byte, arguments and console text in any script, export-all beside
// planted links, and a file the game holds.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "windows/WindowsProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 128}, kWhite{255, 255, 255, 255};

ProcessRun Tool(const std::vector<std::string>& arguments, const std::string& input = {})
{
    // The adjacent literals join into one wide path naming the tool in the test program's folder.
    return RunProgram(ProgramFolder() + L"\\" COSTUME_TOOL_NAME, arguments, input);
}

fs::path SaveWithOneSlot(const TempDir& dir, const std::string& name)
{
    // Big enough that a text-mode stream would meet many LF bytes.
    const json slots = {{"Red Hat", CostumeRecord({{"characterKind", 2}}, true,
                                                  QuadrantPngBase64(64, 48, kRed, kGreen, kBlue, kWhite))}};
    // Built from UTF-8, so names in any script reach the file stream as the intended path.
    const fs::path save = fs::u8path(dir.Path().u8string() + "/" + name);
    // Binary mode, so no line-ending translation touches the save.
    std::ofstream(save, std::ios::binary) << SaveFileText(InnerDocument(slots));
    return save;
}

} // namespace

TEST(WindowsTool, APictureOnStandardOutputIsTheFileByteForByte)
{
    TempDir dir;
    const fs::path save = SaveWithOneSlot(dir, "costume.sav");
    const fs::path file = dir.Path() / "red.png";
    // Writing to a file first gives the reference bytes for the standard-output run.
    ProcessRun run = Tool({"export", save.u8string(), "Red Hat", file.u8string()});
    ASSERT_EQ(run.status, 0u) << run.err;
    const std::string written = ReadAll(file);
    ASSERT_GT(written.size(), 8u);
    // Searching from offset 8 skips the eight-byte header compared below, which itself holds an
    // LF.
    EXPECT_NE(written.find('\n', 8), std::string::npos) << "the picture should hold LF bytes to test anything";

    run = Tool({"export", save.u8string(), "Red Hat", "-"});
    ASSERT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Any CRLF translation on standard output would make these differ.
    EXPECT_EQ(run.out, written);
}

TEST(WindowsTool, ArgumentsInAnyScriptReachTheTool)
{
    TempDir dir;
    const fs::path save = SaveWithOneSlot(dir, u8"Kostüm Ωμέγα 衣装 \U0001F3A9.sav");
    const ProcessRun run = Tool({"list", save.u8string()});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_NE(run.out.find("Red Hat"), std::string::npos) << run.out;
}

TEST(WindowsTool, ExportAllNeverWritesThroughALinkPlantedInItsFolder)
{
    TempDir dir;
    const fs::path save = SaveWithOneSlot(dir, "costume.sav");
    const fs::path first = dir.Path() / "first";
    ProcessRun run = Tool({"export-all", save.u8string(), first.u8string()});
    ASSERT_EQ(run.status, 0u) << run.err;
    // "<file name>\t<slot name>\n"
    ASSERT_EQ(run.out.substr(run.out.find('\t')), "\tRed Hat\n") << run.out;
    const std::string pictureName = run.out.substr(0, run.out.find('\t'));

    const fs::path second = dir.Path() / "second";
    fs::create_directory(second);
    const fs::path elsewhere = dir.Path() / "elsewhere.txt";
    std::ofstream(elsewhere, std::ios::binary) << "not yours";
    // Wine 8's CreateSymbolicLinkW is a stub that answers TRUE and makes nothing.
    const bool made = ::CreateSymbolicLinkW((second / pictureName).wstring().c_str(), elsewhere.wstring().c_str(),
                                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = ::GetFileAttributesW((second / pictureName).wstring().c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "this system made no symbolic link (Wine 8 makes no reparse points)";
    run = Tool({"export-all", save.u8string(), second.u8string()});
    // Without --force the export refuses the linked name; with --force it succeeds, and the link's
    // target still keeps its bytes.
    EXPECT_NE(run.status, 0u);
    EXPECT_EQ(ReadAll(elsewhere), "not yours");
    run = Tool({"export-all", "--force", save.u8string(), second.u8string()});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(ReadAll(elsewhere), "not yours");
}

TEST(WindowsTool, AFileHeldByAnotherProgramIsRefusedWithTheReason)
{
    TempDir dir;
    const fs::path save = SaveWithOneSlot(dir, "held0.sav");
    // The game holds it without sharing anything.
    FileHolder game(save.wstring(), 0);
    ASSERT_TRUE(game.Holding());
    for (const char* command : {"list", "check"}) {
        const ProcessRun run = Tool({command, save.u8string()});
        // Each command must exit with 1 and print exactly this message on standard error.
        EXPECT_EQ(run.status, 1u) << command;
        EXPECT_EQ(run.err, "costume-tool: cannot read " + save.u8string() + ": The file is in use by another program\n")
            << command;
    }
}

TEST(WindowsTool, TextInAConsoleWindowShowsInAnyScriptAndRedirectedStaysUtf8)
{
    TempDir dir;
    const json slots = {{u8"Café000", CostumeRecord({{"characterKind", 2}}, true,
                                                    QuadrantPngBase64(4, 4, kRed, kGreen, kBlue, kWhite))}};
    const fs::path save = dir.Path() / "costume.sav";
    std::ofstream(save, std::ios::binary) << SaveFileText(InnerDocument(slots));
    const std::string missing = dir.Path().u8string() + u8"\\Łukasz\\costume.sav";

    // A console that shows bytes in its code page, as Windows' consoles do.
    const ConsoleRun listed = RunInConsole(ProgramFolder() + L"\\" COSTUME_TOOL_NAME, {"list", save.u8string()}, 437);
    if (!listed.made)
        GTEST_SKIP() << "no console window can be made here (Wine needs a display: run under xvfb-run)";
    EXPECT_EQ(listed.status, 0u);
    // The window's rows come back as UTF-8, so the accented name can be searched for directly.
    EXPECT_NE(listed.shown.find(u8"Café000"), std::string::npos) << listed.shown;
    const ConsoleRun refused = RunInConsole(ProgramFolder() + L"\\" COSTUME_TOOL_NAME, {"check", missing}, 437);
    EXPECT_EQ(refused.status, 1u);
    EXPECT_NE(refused.shown.find("costume-tool: cannot read " + missing + ": "), std::string::npos) << refused.shown;

    // Redirected: the very bytes.
    const ProcessRun piped = Tool({"list", save.u8string()});
    EXPECT_EQ(piped.status, 0u) << piped.err;
    // Piped output must begin with the slot name's UTF-8 bytes, then a tab and 2.
    EXPECT_EQ(piped.out.rfind(u8"Café000\t2\t", 0), 0u) << piped.out;
    EXPECT_EQ(Tool({"check", missing}).err.rfind("costume-tool: cannot read " + missing + ": ", 0), 0u);
}
