// costume-tool's costume codes: code prints one, add --code adds its costumes
// to another file, all or none.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "core/picture/PlaceholderThumbnail.h"
#include "support/Fixtures.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// One picture built from four colours, shared by all three records so that every code carries a
// real thumbnail.
const std::string kPicture = QuadrantPngBase64(8, 8, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                               {9, 9, 9, 255});
// The records differ in characterKind and extra parameters, so a slot added in the wrong place
// changes the saved text.
const json kA = CostumeRecord({{"characterKind", 1}, {"hat", "red"}}, true, kPicture);
const json kB = CostumeRecord({{"characterKind", 2}}, false, kPicture);
const json kC = CostumeRecord({{"characterKind", 3}, {"tail", 7}}, true, kPicture);

struct ToolRun
{
    int status;
    std::string out, err;
};

// Runs the tool in-process; options.input points at a local stream holding input, which the tool
// reads when the arguments name '-'.
ToolRun Tool(const std::vector<std::string>& args, const std::string& input = std::string())
{
    std::istringstream in(input);
    ToolOptions options;
    options.input = &in;
    std::ostringstream out, err;
    const int status = RunCostumeTool(args, out, err, options);
    return {status, out.str(), err.str()};
}

class CodeCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // m_original is a member initialiser, so it is already built when SetUp writes it; the
        // target holds one slot x with kB.
        m_from = m_dir.Write("from.sav", SaveFileText(InnerDocument({{"a", kA}, {"b", kB}, {"c", kC}})));
        m_to = m_dir.Write("to.sav", m_original);
    }

    // Runs code on the source file with the given slot names and options, expects success and a
    // trailing newline, and returns the code without that newline.
    std::string Code(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"code", m_from.string()});
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, kExitOk) << run.err;
        EXPECT_EQ(run.out.back(), '\n');
        return run.out.substr(0, run.out.size() - 1);
    }

    TempDir m_dir;
    const std::string m_original = SaveFileText(InnerDocument({{"x", kB}}));
    fs::path m_from, m_to;
};

} // namespace

TEST_F(CodeCommandTest, CodesCarrySlotsIntoAnotherFile)
{
    // The slots are asked for as c then a; afterwards the target holds kB, kC, kA, so the code
    // keeps the requested order after the slot already there.
    const std::string code = Code({"c", "a"});
    EXPECT_EQ(code.rfind("VCC1-", 0), 0u);
    const ToolRun added = Tool({"add", m_to.string(), "--code", code});
    EXPECT_EQ(added.status, kExitOk) << added.err;
    EXPECT_EQ(added.out, "1\tPlayer001\n2\tPlayer002\n");
    EXPECT_EQ(ReadAll(m_to), SavedFileText({kB, kC, kA}));
    // The backup holds the target's text from before the add.
    EXPECT_EQ(ReadAll(m_dir.Path() / "to.sav.bak"), m_original);
}

TEST_F(CodeCommandTest, WithoutPicturesFromStandardInputWrappedOverLines)
{
    const std::string code = Code({"--no-picture", "b"});
    // Leaving out pictures must make the code shorter; the added slot then gets the placeholder
    // thumbnail.
    EXPECT_LT(code.size(), Code({"b"}).size());
    std::string wrapped;
    // Thirty-character lines fed through standard input ('-') check that add joins a code broken
    // over several lines.
    for (std::size_t i = 0; i < code.size(); i += 30)
        wrapped += code.substr(i, 30) + "\n";
    const ToolRun added = Tool({"add", "--json", m_to.string(), "--code", "-"}, wrapped);
    EXPECT_EQ(added.status, kExitOk) << added.err;
    EXPECT_EQ(json::parse(added.out)["costumes"],
              json::parse(R"([{"costume":1,"status":"added","savedAs":"Player001","position":2}])"));
    json placeheld = kB;
    placeheld["base64ThumbnailImage"] = PlaceholderThumbnailText();
    EXPECT_EQ(ReadAll(m_to), SavedFileText({kB, placeheld}));
}

TEST_F(CodeCommandTest, RefusalsWriteNothing)
{
    const std::string code = Code({"a"});
    // Each case must fail without touching the target: a code cut by four characters, an unknown
    // version, a text with no code, a code together with a picture, --code with no value, and an
    // unknown slot.
    const struct
    {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string errPart;
    } cases[] = {
        {{"add", m_to.string(), "--code", code.substr(0, code.size() - 4)}, "", kExitFailed, "cut short"},
        {{"add", m_to.string(), "--code", "-"}, "VCC9-" + code.substr(5), kExitFailed, "version 9"},
        {{"add", m_to.string(), "--code=hello"}, "", kExitFailed, "holds no costume code"},
        {{"add", m_to.string(), "one.png", "--code", code}, "", kExitUsage, "not both"},
        {{"add", m_to.string(), "--code"}, "", kExitUsage, "--code needs a value"},
        {{"code", m_from.string(), "a", "q"}, "", kExitFailed, "no slot named q"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.errPart << ": " << run.err;
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
        // After every refusal the target must be unchanged and no backup may exist.
        EXPECT_EQ(ReadAll(m_to), m_original);
        EXPECT_FALSE(fs::exists(m_dir.Path() / "to.sav.bak"));
    }
}
