/*
 * Tests the costume-tool command line, mostly run in-process through RunCostumeTool: listing and
 * checking save files whose slots have every kind of trouble, refusing malformed or unreadable
 * files, and parsing arguments. One test also starts the built program with no display and checks
 * that it links no window library. Tool captures the exit status and both output streams, and
 * tests that need files write them into a TempDir. TroubledDictionary builds the slot set shared
 * by the list and check tests, so their expected texts line up slot by slot.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "core/files/FileBytes.h"
#include "core/picture/Base64.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

// The exit status and everything written to standard output and standard error by one run.
struct ToolRun
{
    int status;
    std::string out;
    std::string err;
};

// Runs the tool in the same process on string streams, with no input stream given.
ToolRun Tool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = RunCostumeTool(args, out, err);
    return {status, out.str(), err.str()};
}

// Passes size() so that bytes after an embedded zero are still encoded.
std::string Base64Of(const std::string& bytes)
{
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
}

// The start of a PNG file up to the IHDR chunk's size fields: enough for the
// header check, nothing to decode.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    // The length 16 is given because the literal holds zero bytes that would otherwise end it.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width then height, four bytes each with the most significant byte first, as a PNG header
    // stores them.
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((value >> shift) & 0xFF);
    png += std::string("\x08\x06\0\0\0", 5);
    return png;
}

// Opaque colours given as red, green, blue and alpha.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// A file whose slots show every kind of trouble the editor has with a slot.
json TroubledDictionary()
{
    // A 3x2 picture; later slots spoil its Base64 with a newline, cut it to 40 bytes, or use other
    // bytes instead.
    const std::string png = QuadrantPng(3, 2, kRed, kGreen, kBlue, kWhite);
    // The names sort in the order written, so the expected texts follow this list. After a-good
    // and b-new, each slot carries one trouble: a null characterKind with no flag, a text flag, a
    // record or costumeParameter of the wrong type, or a thumbnail that is not Base64, not a PNG,
    // declares 5000 x 10, is cut short, or is a number.
    return {
        {"a-good", CostumeRecord({{"characterKind", 5}, {"hair", 2}}, false, Base64Of(png))},
        {"b-new", CostumeRecord({{"characterKind", 0}})},
        {"c-flag-missing", {{"costumeParameter", {{"characterKind", nullptr}}}}},
        {"d-flag-text", {{"allowR15Mode", "yes"}, {"costumeParameter", {{"characterKind", json::object()}}}}},
        {"e-record-number", 5},
        {"f-parameters-array", {{"allowR15Mode", true}, {"costumeParameter", json::array({1})}}},
        {"g-not-base64", CostumeRecord(json::object(), true, Base64Of(png) + "\n")},
        {"h-not-png", CostumeRecord(json::object(), true, Base64Of("hello"))},
        {"i-too-large", CostumeRecord(json::object(), true, Base64Of(PngHeaderOnly(5000, 10)))},
        {"j-truncated", CostumeRecord(json::object(), true, Base64Of(png.substr(0, 40)))},
        {"k-thumbnail-number", CostumeRecord({{"characterKind", json::array()}}, true, 17)},
    };
}

} // namespace

TEST(CostumeTool, ListsSlotsInKeyOrderWithoutChangingThem)
{
    TempDir dir;
    const std::string text = SaveFileText(InnerDocument(TroubledDictionary()));
    const auto path = dir.Write("costume.sav", text);

    const ToolRun run = Tool({"list", path.string()});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    // Missing, null and empty-container characterKinds show as 0; a missing or non-boolean flag
    // shows as '-', as does anything under a record or parameters of the wrong type. j-truncated
    // still shows 3x2 here, while check below reports it as unreadable.
    EXPECT_EQ(run.out, "a-good\t5\tfalse\t3x2\n"
                       "b-new\t0\ttrue\t(none)\n"
                       "c-flag-missing\t0\t-\t(none)\n"
                       "d-flag-text\t0\t-\t(none)\n"
                       "e-record-number\t-\t-\t(none)\n"
                       "f-parameters-array\t-\ttrue\t(none)\n"
                       "g-not-base64\t0\ttrue\t(not Base64)\n"
                       "h-not-png\t0\ttrue\t(not a PNG)\n"
                       "i-too-large\t0\ttrue\t(too large (5000 x 10))\n"
                       "j-truncated\t0\ttrue\t3x2\n"
                       "k-thumbnail-number\t0\ttrue\t(not a string)\n");

    std::string after;
    // Listing must leave the file byte for byte as written, even though it shows normalised
    // characterKinds.
    ASSERT_TRUE(ReadFileBytes(path, after));
    EXPECT_EQ(after, text);
}

TEST(CostumeTool, ListAsJsonKeepsExactNames)
{
    TempDir dir;
    // Twelve bytes: a tab and a control byte, which the text listing escapes, and non-ASCII UTF-8
    // bytes, which it keeps; JSON must return the name exactly.
    const std::string odd("tab\there\x01 \xC3\xA9", 12);
    // The trailing 9 comes back as saveFileVersion in the JSON listing.
    const auto path = dir.Write(
        "costume.sav",
        SaveFileText(InnerDocument(
            {{odd, CostumeRecord({{"characterKind", {{"x", 1}}}}, true, QuadrantPngBase64(4, 6, kRed, kRed, kRed, kRed))},
             {"flagless", {{"costumeParameter", nullptr}}}},
            9)));

    const ToolRun text = Tool({"list", path.string()});
    // flagless sorts first; a null costumeParameter still gives characterKind 0, and an object
    // characterKind prints as compact JSON.
    EXPECT_EQ(text.out, "flagless\t0\t-\t(none)\ntab\\x09here\\x01 \xC3\xA9\t{\"x\":1}\ttrue\t4x6\n");

    const ToolRun run = Tool({"list", "--json", path.string()});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    const json listed = json::parse(run.out);
    EXPECT_EQ(listed["saveFileVersion"], 9);
    ASSERT_EQ(listed["slots"].size(), 2u);
    const json& first = listed["slots"][0];
    EXPECT_EQ(first["name"], "flagless");
    EXPECT_EQ(first["characterKind"], 0);
    // A missing flag is null in JSON and is also named under problems.
    EXPECT_TRUE(first["allowR15Mode"].is_null());
    EXPECT_EQ(first["thumbnail"], json({{"problem", "none"}}));
    EXPECT_EQ(first["problems"], json({"allowR15Mode is missing"}));
    const json& second = listed["slots"][1];
    EXPECT_EQ(second["name"], odd);
    EXPECT_EQ(second["characterKind"], json({{"x", 1}}));
    EXPECT_EQ(second["allowR15Mode"], true);
    EXPECT_EQ(second["thumbnail"], json({{"width", 4}, {"height", 6}}));
    // A slot with no trouble still has a problems array, which is empty.
    EXPECT_EQ(second["problems"], json::array());
}

TEST(CostumeTool, CheckReportsWhatTheEditorCannotShow)
{
    TempDir dir;
    const auto path = dir.Write("costume.sav", SaveFileText(InnerDocument(TroubledDictionary())));
    const ToolRun run = Tool({"check", path.string()});
    EXPECT_EQ(run.status, kExitWarnings);
    // Eight of the eleven slots warn. a-good, b-new and k-thumbnail-number pass check, though list
    // shows the last one's thumbnail as not a string, and the truncated picture is caught here
    // with its reasons in parentheses.
    EXPECT_EQ(run.out,
              "Warning: slot c-flag-missing: allowR15Mode is missing\n"
              "Warning: slot d-flag-text: allowR15Mode is not a boolean (it is string)\n"
              "Warning: slot e-record-number: record is not an object (it is number)\n"
              "Warning: slot f-parameters-array: costumeParameter is not an object (it is array)\n"
              "Warning: slot g-not-base64: thumbnail is not Base64\n"
              "Warning: slot h-not-png: thumbnail is not a PNG\n"
              "Warning: slot i-too-large: thumbnail is too large (5000 x 10)\n"
              "Warning: slot j-truncated: thumbnail is not a readable PNG (chunk length too large, chunk broken off at "
              "end of file)\n"
              "Loads with warnings: the editor cannot show 8 of 11 slots\n");
}

TEST(CostumeTool, CheckAndListOnFilesTheEditorRefuses)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string checkErr; // what check prints on standard error
    };
    // Both parse errors are the JSON library's own messages, so these texts follow its wording.
    const std::string parseError =
        "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing object key - "
        "unexpected end of input; expected string literal";
    // Each file is refused at a different step: unparsable or empty text, keys and values that do
    // not pair up, a key other than costume or none at all, inner data that is not an object, and
    // no saveFileVersion.
    const Case cases[] = {
        {"not JSON", "{", "Error: " + parseError + "\nRefused: Incorrect Data Format\n"},
        {"empty", "",
         "Error: [json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value "
         "- unexpected end of input; expected '[', '{', or a literal\nRefused: Incorrect Data Format\n"},
        {"no values", R"({"keys":["costume"]})", "Refused: Incorrect Data Format\n"},
        {"two keys", R"({"keys":["costume","x"],"values":["{}"]})", "Refused: Incorrect Data Format\n"},
        {"other key", R"({"keys":["Costume"],"values":["{}"]})", "Refused: Not Costume Data\n"},
        {"no keys", R"({"keys":[],"values":[]})", "Refused: Not Costume Data\n"},
        {"inner not an object", R"({"keys":["costume"],"values":["[1]"]})",
         "Refused: The costume data must be a JSON object, but is array\n"},
        {"no version", R"({"keys":["costume"],"values":["{}"]})",
         "Refused: [json.exception.out_of_range.403] key 'saveFileVersion' not found\n"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so no file carries over from the last one.
        TempDir dir;
        const auto path = dir.Write("costume.sav", c.text);
        const ToolRun check = Tool({"check", path.string()});
        // check puts the refusal on standard error and nothing on standard output.
        EXPECT_EQ(check.status, kExitFailed) << c.what;
        EXPECT_EQ(check.err, c.checkErr) << c.what;
        EXPECT_EQ(check.out, "") << c.what;

        // list must fail with the same verdict, given as one line after the program name and path;
        // the +9 skips the nine characters of 'Refused: ' and keeps the newline.
        const ToolRun list = Tool({"list", path.string()});
        EXPECT_EQ(list.status, kExitFailed) << c.what;
        EXPECT_EQ(list.out, "") << c.what;
        // The verdict comes last, after the path.
        const std::string verdict = c.checkErr.substr(c.checkErr.rfind("Refused: ") + 9);
        EXPECT_NE(list.err.find("costume-tool: " + path.string() + ": " + verdict), std::string::npos)
            << c.what << "\n"
            << list.err;
    }
}

TEST(CostumeTool, CheckAcceptsFilesWithoutTrouble)
{
    // An empty object and null both mean no slots; the third file holds two slots without trouble.
    const json dictionaries[] = {json::object(), nullptr,
                                 {{"Player000", CostumeRecord({{"characterKind", 1}}, true,
                                                              QuadrantPngBase64(2, 2, kRed, kGreen, kBlue, kWhite))},
                                  {"Player001", CostumeRecord(json::object(), false)}}};
    const char* expected[] = {"OK: 0 slots\n", "OK: 0 slots\n", "OK: 2 slots\n"};
    for (std::size_t i = 0; i < std::size(dictionaries); ++i) {
        TempDir dir;
        const auto path = dir.Write("costume.sav", SaveFileText(InnerDocument(dictionaries[i])));
        const ToolRun run = Tool({"check", path.string()});
        EXPECT_EQ(run.status, kExitOk) << i;
        EXPECT_EQ(run.out, expected[i]);
        const ToolRun list = Tool({"list", path.string()});
        EXPECT_EQ(list.status, kExitOk) << i;
    }
}

TEST(CostumeTool, PathsThatAreNoSaveFile)
{
    TempDir dir;
    const std::string missing = (dir.Path() / "missing.sav").string();
    const std::string fifo = (dir.Path() / "pipe.sav").string();
    // A named pipe: the path exists but is no regular file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A regular file that the reader refuses: sparse, so it costs nothing.
    const std::string huge = (dir.Path() / "huge.sav").string();
    std::ofstream(huge).close();
    // One byte over kMaxFileBytes, the smallest size the reader must refuse.
    std::filesystem::resize_file(huge, kMaxFileBytes + 1);
    // The huge file's message gives its size both readable and exact; the missing path gives the
    // system's error text.
    const std::pair<std::string, std::string> cases[] = {
        {huge, "costume-tool: cannot read " + huge + ": the file is " + ReadableSize(kMaxFileBytes + 1) + " (" +
                   std::to_string(kMaxFileBytes + 1) + " bytes), larger than the limit of " +
                   ReadableSize(kMaxFileBytes) + "\n"},
        {missing, "costume-tool: cannot read " + missing + ": No such file or directory\n"},
        {dir.Path().string(), "costume-tool: cannot read " + dir.Path().string() + ": it is a folder\n"},
        {fifo, "costume-tool: cannot read " + fifo + ": it is not a regular file\n"},
    };
    // Both commands must fail the same way, with nothing on standard output.
    for (const auto& [path, message] : cases)
        for (const char* command : {"list", "check"}) {
            const ToolRun run = Tool({command, path});
            EXPECT_EQ(run.status, kExitFailed) << command << ' ' << path;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, message);
        }
}

TEST(CostumeTool, CommandLine)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* outStart; // what standard output starts with
        const char* errStart; // what standard error starts with
    };
    // Help that is asked for goes to standard output with status OK, and misuse goes to standard
    // error with kExitUsage. After '--', the word --help is a file name and fails to be read.
    const Case cases[] = {
        {{}, kExitUsage, "", "Usage: costume-tool COMMAND"},
        {{"--help"}, kExitOk, "Usage: costume-tool COMMAND", ""},
        {{"help", "check"}, kExitOk, "Usage: costume-tool check [--json] FILE", ""},
        {{"list", "--help"}, kExitOk, "Usage: costume-tool list [--json] FILE", ""},
        {{"check", "-h"}, kExitOk, "Usage: costume-tool check [--json] FILE", ""},
        {{"frobnicate"}, kExitUsage, "", "costume-tool: unknown command frobnicate\nTry"},
        {{"list"}, kExitUsage, "", "costume-tool: list: expected [--json] FILE"},
        {{"list", "a", "b"}, kExitUsage, "", "costume-tool: list: expected"},
        {{"check", "--force", "a"}, kExitUsage, "", "costume-tool: check: unknown option --force"},
        {{"--version"}, kExitOk, "costume-tool ", ""},
        {{"import", "-", "slot", "in.png"}, kExitUsage, "", "costume-tool: import: FILE must name the save file"},
        {{"list", "--", "--help"}, kExitFailed, "", "costume-tool: cannot read --help"},
        {{"export-all", "--help"}, kExitOk, "Usage: costume-tool export-all [--force] [--skip-broken] FILE DIR", ""},
        {{"export", "f", "slot"}, kExitUsage, "", "costume-tool: export: expected [--force] [--picture IMAGE] FILE SLOT OUT.png"},
        {{"import", "--force", "f", "slot", "in.png"}, kExitUsage, "", "costume-tool: import: unknown option --force"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        std::string shown;
        // The arguments joined with blanks, to name the case when it fails.
        for (const auto& arg : c.args)
            shown += arg + ' ';
        EXPECT_EQ(run.status, c.status) << shown;
        // rfind from position 0 matches only at the start, so this tests a prefix.
        EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << shown << "\n" << run.out;
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << shown << "\n" << run.err;
        // An empty expected start would match anything, so empty output is checked in full.
        if (*c.outStart == '\0')
            EXPECT_EQ(run.out, "") << shown;
    }
}

// The real program, started as a user would, with no display anywhere.
TEST(CostumeTool, RunsWithoutDisplayOrWindowLibraries)
{
    TempDir dir;
    const auto path = dir.Write("costume.sav", SaveFileText(InnerDocument({{"Player000", CostumeRecord(json::object())}})));
    // env drops DISPLAY and WAYLAND_DISPLAY, so no display can be found; 2>&1 puts error output
    // into the compared text, so any warning fails the test.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" COSTUME_TOOL_PATH "' list '" + path.string() +
                                "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    // The loop ends when fread returns 0, at the end of the output.
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose returns the wait status, which WIFEXITED and WEXITSTATUS read.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(output, "Player000\t0\ttrue\t(none)\n");

    FILE* ldd = popen("ldd '" COSTUME_TOOL_PATH "'", "r");
    ASSERT_NE(ldd, nullptr);
    std::string libraries;
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, ldd))
        libraries.append(buffer, n);
    pclose(ldd);
    // Finding libc shows that ldd listed the libraries, so the absence checks below cannot pass on
    // empty output.
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    // No wxWidgets, GTK or X11 library may be linked.
    for (const char* library : {"libwx_", "libgtk", "libX11"})
        EXPECT_EQ(libraries.find(library), std::string::npos) << libraries;
}
