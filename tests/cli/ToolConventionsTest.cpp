// costume-tool's command-line conventions: JSON output, exit statuses,
// standard input and output as "-", and a clean screen on a terminal.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "core/Version.h"
#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

// Quadrant colours for the generated thumbnails.
const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

struct ToolRun
{
    int status;
    std::string out;
    std::string err;
};

// What a terminal shows of `bytes`: a carriage return moves to the start of
// the line and later characters overwrite earlier ones; trailing blanks go.
std::vector<std::string> ScreenLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t column = 0;
    const auto finish = [&] {
        // When the line is empty or all blanks, find_last_not_of returns npos and npos + 1 wraps
        // to 0, so the erase clears the whole line. For example, "ab  " becomes "ab".
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
        line.clear();
        column = 0;
    };
    for (const char c : bytes) {
        if (c == '\n') {
            finish();
        } else if (c == '\r') {
            // A carriage return keeps the line's characters, so shorter later text leaves the tail
            // of earlier text. For example, "Exporting 3\rab" shows "abporting 3".
            column = 0;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            ++column;
        }
    }
    // Keeps a last line that has no closing newline.
    if (!line.empty())
        finish();
    return lines;
}

// Runs the command through the shell and reads all of its standard output. The status from pclose
// is a wait status, to be decoded with WIFEXITED and WEXITSTATUS.
std::string RunShell(const std::string& command, int& status)
{
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe)
        return {};
    std::string output;
    char buffer[4096];
    // fread returns 0 at end of file or on error, which ends the loop.
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

} // namespace

TEST(ToolConventions, JsonExitStatusesAndStandardStreams)
{
    TempDir dir;
    // A 2x3 thumbnail, so list shows its size as "2x3".
    const std::string thumbnail = QuadrantPngBase64(2, 3, kRed, kBlue, kBlue, kRed);
    const std::string good = SaveFileText(InnerDocument({{"a", CostumeRecord({{"characterKind", 1}}, true, thumbnail)},
                                                         {"b", CostumeRecord(json::object(), false, thumbnail)}}));
    // Slot a is fine, flagless lacks allowR15Mode, and not-png's thumbnail is two ASCII bytes,
    // giving the two problems the warnings case expects.
    const std::string troubled = SaveFileText(InnerDocument(
        {{"a", CostumeRecord({{"characterKind", 1}}, true, thumbnail)},
         {"flagless", {{"costumeParameter", json::object()}, {"base64ThumbnailImage", thumbnail}}},
         {"not-png", CostumeRecord(json::object(), true, EncodeBase64(reinterpret_cast<const std::uint8_t*>("hi"), 2))}}));
    const std::string allBroken = SaveFileText(InnerDocument({{"new", CostumeRecord(json::object())}}));
    // Not in the form SaveFileText produces; the cases expect it to be refused as Not Costume
    // Data.
    const std::string refused = R"({"keys":["Costume"],"values":["{}"]})";
    dir.Write("good.sav", good);
    dir.Write("troubled.sav", troubled);
    dir.Write("broken.sav", allBroken);
    dir.Write("refused.sav", refused);

    struct Case
    {
        const char* what;
        std::vector<std::string> args; // "@" stands for the test's folder
        std::string input;             // standard input
        int status;
        std::string out;     // exact; compared as JSON when it starts with '{'; "<picture>": a costume picture
        std::string errPart; // a part of standard error ("" for none at all)
        bool outputIsTerminal = false;
    };
    // The same message is expected both in the JSON errors array and on standard error.
    const std::string unreadable = "cannot read " + dir.Path().string() + "/missing.sav: No such file or directory";
    // A refusal with --json still goes to standard error as well. List prints one tab-separated
    // line per slot, e.g. a with characterKind 1, flag true and a 2x3 thumbnail. Import into "-"
    // is a usage error because the result has no file to be written to.
    const Case cases[] = {
        {"version", {"--version"}, "", kExitOk, "costume-tool " + std::string(kProgramVersion) + "\n", ""},
        {"check --json, fine", {"check", "--json", "@/good.sav"}, "", kExitOk,
         R"({"status":"ok","errors":[],"refusal":null,"slotCount":2,"slots":[]})", ""},
        {"check --json, warnings", {"check", "--json", "@/troubled.sav"}, "", kExitWarnings,
         R"({"status":"warnings","errors":[],"refusal":null,"slotCount":3,"slots":[
              {"name":"flagless","problems":["allowR15Mode is missing"]},
              {"name":"not-png","problems":["thumbnail is not a PNG"]}]})",
         ""},
        {"check --json, refused", {"check", "--json", "@/refused.sav"}, "", kExitFailed,
         R"({"status":"refused","errors":[],"refusal":"Not Costume Data","slotCount":null,"slots":[]})",
         "Refused: Not Costume Data\n"},
        {"check --json, missing", {"check", "--json", "@/missing.sav"}, "", kExitFailed,
         json({{"status", "unreadable"}, {"errors", {unreadable}}, {"refusal", nullptr}, {"slotCount", nullptr},
               {"slots", json::array()}})
             .dump(),
         unreadable},
        {"check, refusal on standard error", {"check", "@/refused.sav"}, "", kExitFailed, "",
         "Refused: Not Costume Data\n"},
        {"check of standard input", {"check", "-"}, good, kExitOk, "OK: 2 slots\n", ""},
        {"check --json of standard input", {"check", "--json", "-"}, refused, kExitFailed,
         R"({"status":"refused","errors":[],"refusal":"Not Costume Data","slotCount":null,"slots":[]})",
         "Refused: Not Costume Data"},
        {"list of standard input", {"list", "-"}, good, kExitOk, "a\t1\ttrue\t2x3\nb\t0\tfalse\t2x3\n", ""},
        {"list of refused standard input", {"list", "-"}, refused, kExitFailed, "",
         "costume-tool: standard input: Not Costume Data"},
        {"export to standard output", {"export", "@/good.sav", "b", "-"}, "", kExitOk, "<picture>", ""},
        {"export from and to the standard streams", {"export", "-", "a", "-"}, good, kExitOk, "<picture>", ""},
        {"export to a terminal", {"export", "@/good.sav", "b", "-"}, "", kExitFailed, "",
         "not printing a picture to a terminal", true},
        {"import into standard input", {"import", "-", "a", "@/x.png"}, good, kExitUsage, "",
         "import: FILE must name the save file"},
        {"export-all, all written", {"export-all", "@/good.sav", "@/out-good"}, "", kExitOk,
         "a.png\ta\nb.png\tb\n", ""},
        {"export-all --skip-broken, some skipped", {"export-all", "--skip-broken", "@/troubled.sav", "@/out-some"}, "",
         kExitWarnings, "a.png\ta\n", "exported 1 of 3 slots"},
        {"export-all --skip-broken, nothing written", {"export-all", "--skip-broken", "@/broken.sav", "@/out-none"}, "",
         kExitFailed, "", "exported 0 of 1 slots"},
        {"export-all without --skip-broken", {"export-all", "@/troubled.sav", "@/out-refused"}, "", kExitFailed, "",
         "nothing written; add --skip-broken"},
    };
    // All cases share one folder, so the export-all cases each use their own output folder.
    for (const Case& c : cases) {
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg[0] == '@' ? dir.Path().string() + arg.substr(1) : arg);
        std::istringstream input(c.input);
        std::ostringstream out, err;
        ToolOptions options;
        // Every run gets its own standard input, which "-" reads from.
        options.input = &input;
        options.outputIsTerminal = c.outputIsTerminal;
        const int status = RunCostumeTool(args, out, err, options);

        EXPECT_EQ(status, c.status) << c.what << "\n" << err.str();
        // Picture output is checked by parsing it, not by comparing its bytes.
        if (c.out == "<picture>") {
            CostumePictureTexts texts;
            std::string error;
            EXPECT_TRUE(ReadCostumePicture(out.str(), texts, error)) << c.what << ": " << error;
        } else if (!c.out.empty() && c.out[0] == '{') {
            EXPECT_EQ(json::parse(out.str()), json::parse(c.out)) << c.what;
        } else {
            EXPECT_EQ(out.str(), c.out) << c.what;
        }
        if (c.errPart.empty())
            EXPECT_EQ(err.str(), "") << c.what;
        else
            EXPECT_NE(err.str().find(c.errPart), std::string::npos) << c.what << "\n" << err.str();
    }
}

// The real program on a terminal (script gives it one for standard output
// and standard error alike): the progress line never shares a line with a
// result, and nothing of it is left at the end.
TEST(ToolConventions, TerminalShowsCleanLines)
{
    TempDir dir;
    json slots = json::object();
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Player00" + std::to_string(i);
        // Six slots with 8x8 thumbnails; each exported line is expected to read e.g.
        // "Player000.png\tPlayer000".
        slots[name] = CostumeRecord({{"characterKind", i}}, true, QuadrantPngBase64(8, 8, kRed, kBlue, kRed, kBlue));
        expected.push_back(name + ".png\t" + name);
    }
    const auto save = dir.Write("costume.sav", SaveFileText(InnerDocument(slots)));
    const std::string tool = std::string(COSTUME_TOOL_PATH) + " export-all " + save.string() + " " +
                             (dir.Path() / "out").string();
    int status = 0;
    // script -qec runs the tool under a pseudo-terminal, discards its typescript into /dev/null,
    // and exits with the tool's status. Standard input from /dev/null keeps it from waiting for
    // input.
    const std::string screen = RunShell("script -qec '" + tool + "' /dev/null < /dev/null", status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    // The progress line was drawn, and wiped.
    EXPECT_NE(screen.find("Exporting pictures: 0 of 6"), std::string::npos) << screen;
    std::vector<std::string> lines = ScreenLines(screen);
    // Trailing blank screen lines are dropped. Any progress text left on a result line would still
    // make the comparison fail.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    EXPECT_EQ(lines, expected) << screen;
}
