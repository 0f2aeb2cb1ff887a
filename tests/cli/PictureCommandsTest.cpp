/*
 * Exercises the picture commands of costume-tool (export, export-all, import, add) in process
 * through RunCostumeTool, checking exit codes, exact standard output and error text, and the files
 * left on disk. Save files are built from fixture records, run through the tool, then decoded back
 * with Dictionary and compared slot by slot. Pictures are compared by their decoded pixels, not by
 * their bytes, and Snapshot taken before and after a run proves that a refused command changed no
 * file. Each test makes its own TempDir, so runs share no state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <lodepng.h>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "support/Fixtures.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Exit code and everything the tool wrote to each stream during one in-process run.
struct ToolRun
{
    int status;
    std::string out;
    std::string err;
};

// Both streams are captured separately, so tests can require stdout to be empty on failure while
// the reason goes to stderr; progress is off unless asked for.
ToolRun Tool(const std::vector<std::string>& args, bool progress = false)
{
    std::ostringstream out, err;
    ToolOptions options;
    options.progress = progress;
    const int status = RunCostumeTool(args, out, err, options);
    return {status, out.str(), err.str()};
}

// A failed read is recorded as a test failure and yields an empty string, so later comparisons
// fail too rather than crashing.
std::string Bytes(const fs::path& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    return bytes;
}

// Every file below a folder with its bytes, to see that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // Keys are paths relative to the folder and the map is ordered, so two snapshots compare equal
    // only if the same entries exist with the same bytes; folders compare only by presence.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? Bytes(entry.path()) : std::string("<folder>");
    return files;
}

json Dictionary(const fs::path& saveFile)
{
    // Reads the save back the way the tool's own loader does, giving the slot dictionary to
    // compare against what was written.
    return DecodeCostumeSaveData(ParseJsonText(Bytes(saveFile))).dictionary;
}

// The pixels of a Base64 PNG, to compare pictures whatever their encoding.
std::vector<unsigned char> Pixels(const std::string& base64, unsigned& width, unsigned& height)
{
    // A failed decode is reported, and the later dereference of png relies on it having succeeded.
    const auto png = DecodeBase64(base64);
    EXPECT_TRUE(png.has_value());
    std::vector<unsigned char> pixels;
    // lodepng::decode gives 8-bit RGBA by default, so two PNGs with the same image but different
    // chunks or compression yield equal vectors.
    EXPECT_EQ(lodepng::decode(pixels, width, height, reinterpret_cast<const unsigned char*>(png->data()), png->size()),
              0u);
    return pixels;
}

// A PNG carrying the given texts as zTXt chunks.
std::string PngWithTexts(const std::vector<std::pair<std::string, std::string>>& texts)
{
    lodepng::State state;
    // Stops lodepng from adding its own text entry, so the picture carries only the texts passed
    // in; this matters where a test requires exactly three entries or none of the costume
    // keywords.
    state.encoder.add_id = 0;
    for (const auto& [keyword, text] : texts)
        lodepng_add_text(&state.info_png, keyword.c_str(), text.c_str());
    // A 4 by 4 image with every channel at 200: 64 bytes, enough for a valid PNG whose pixels no
    // test looks at.
    const std::vector<unsigned char> pixels(4 * 4 * 4, 200);
    std::vector<unsigned char> png;
    EXPECT_EQ(lodepng::encode(png, pixels, 4, 4, state), 0u);
    return std::string(png.begin(), png.end());
}

// kBlue is half transparent, so pixel comparisons also check that alpha survives the round trip.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 128}, kWhite{255, 255, 255, 255};

} // namespace

TEST(CostumeToolPictures, ExportAllThenImportEachBackGivesTheSameSlot)
{
    TempDir dir;
    // The four names are chosen to test file naming: a reserved device name, a slash, and two
    // names that differ only in case; characterKind is null, a number, missing and an empty array.
    const json slots = {
        {"Red Hat", CostumeRecord({{"characterKind", nullptr}, {"hat", {{"colour", "red"}}}}, false,
                                  QuadrantPngBase64(6, 4, kRed, kGreen, kBlue, kWhite))},
        {"a/b", CostumeRecord({{"characterKind", 3}, {"list", {1, 2.5, "x \xC3\xA9"}}}, true,
                              QuadrantPngBase64(3, 5, kWhite, kBlue, kGreen, kRed))},
        {"CON", CostumeRecord(json::object(), true, QuadrantPngBase64(2, 2, kBlue, kBlue, kRed, kRed))},
        {"red hat", CostumeRecord({{"characterKind", json::array()}}, false,
                                  QuadrantPngBase64(1, 1, kGreen, kGreen, kGreen, kGreen))},
    };
    const auto saveFile = dir.Write("costume.sav", SaveFileText(InnerDocument(slots)));

    // Progress is turned on here only, so the carriage-return progress text can be checked on
    // stderr.
    const ToolRun run = Tool({"export-all", saveFile.string(), (dir.Path() / "pictures").string()}, true);
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // Lines follow the json object's sorted key order, with uppercase before lowercase; each line
    // is the file name, a tab, then the slot name. CON gains a leading underscore, the slash in
    // a/b becomes an underscore, and red hat gets -2 because Red Hat.png already took its name
    // ignoring case.
    EXPECT_EQ(run.out, "_CON.png\tCON\nRed Hat.png\tRed Hat\na_b.png\ta/b\nred hat-2.png\tred hat\n");
    // Progress on standard error, wiped at the end so that the screen is clean.
    EXPECT_NE(run.err.find("\rExporting pictures: 4 of 4"), std::string::npos) << run.err;
    // The final wipe leaves a carriage return as the very last character.
    EXPECT_EQ(run.err.back(), '\r') << run.err;
    const std::pair<std::string, std::string> written[] = {
        {"_CON.png", "CON"}, {"Red Hat.png", "Red Hat"}, {"a_b.png", "a/b"}, {"red hat-2.png", "red hat"}};
    // Exactly one file per slot: no extra or temporary files in the picture folder.
    EXPECT_EQ(Snapshot(dir.Path() / "pictures").size(), std::size(written));

    for (const auto& [fileName, slot] : written) {
        const std::string picture = Bytes(dir.Path() / "pictures" / fileName);
        std::vector<std::pair<std::string, std::string>> entries;
        std::string error;
        // The exported picture must hold the three costume texts, in this order, and nothing else.
        ASSERT_TRUE(ReadPictureTextEntries(picture, entries, error)) << error;
        ASSERT_EQ(entries.size(), 3u) << fileName;
        EXPECT_EQ(entries[0].first, "cPRp");
        EXPECT_EQ(entries[1].first, "rJHo");
        EXPECT_EQ(entries[2].first, "tMNl");

        // Into another slot of a copy, which keeps its other members.
        json copySlots = slots;
        // A fresh copy per picture, with a target slot whose values differ from every source so an
        // import that changes nothing would be noticed.
        copySlots["target"] = CostumeRecord({{"characterKind", 9}}, true, QuadrantPngBase64(2, 2, kRed, kRed, kRed, kRed));
        // An extra member the import must keep, since only the costume's own fields are replaced.
        copySlots["target"]["keep"] = "me";
        const std::string copyText = SaveFileText(InnerDocument(copySlots));
        const auto copy = dir.Write("copy.sav", copyText);
        const ToolRun import = Tool({"import", copy.string(), "target", (dir.Path() / "pictures" / fileName).string()});
        ASSERT_EQ(import.status, kExitOk) << import.err;
        EXPECT_EQ(import.out, "");
        // The safety copy holds the save exactly as it was before the import.
        EXPECT_EQ(Bytes(dir.Path() / "copy.sav.bak"), copyText);

        const json after = Dictionary(copy);
        json expectedParameters = slots[slot]["costumeParameter"];
        // empty() is true for null and for an empty array, and operator[] on the CON slot's empty
        // object adds a null member, so Red Hat, CON and red hat all expect characterKind 0 while
        // a/b keeps 3.
        if (expectedParameters["characterKind"].empty())
            expectedParameters["characterKind"] = 0;
        EXPECT_EQ(after["target"]["costumeParameter"], expectedParameters) << slot;
        EXPECT_EQ(after["target"]["allowR15Mode"], slots[slot]["allowR15Mode"]) << slot;
        EXPECT_EQ(after["target"]["keep"], "me");
        unsigned w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        // Pixels are compared because the imported thumbnail may be re-encoded into different
        // bytes.
        EXPECT_EQ(Pixels(after["target"]["base64ThumbnailImage"], w1, h1),
                  Pixels(slots[slot]["base64ThumbnailImage"], w2, h2))
            << slot;
        EXPECT_EQ(std::make_pair(w1, h1), std::make_pair(w2, h2));
        // Every original slot must come through the import unchanged.
        for (const auto& [name, record] : slots.items())
            EXPECT_EQ(after[name], record) << name;
    }
}

TEST(CostumeToolPictures, ExportOneSlotAndReplaceOnlyWhenAsked)
{
    TempDir dir;
    const json record = CostumeRecord({{"characterKind", 2}}, true, QuadrantPngBase64(4, 4, kRed, kGreen, kBlue, kWhite));
    const auto saveFile = dir.Write("costume.sav", SaveFileText(InnerDocument({{"tab\there", record}})));
    const std::string out = (dir.Path() / "one.png").string();

    // Named by its label, as list shows it.
    ToolRun run = Tool({"export", saveFile.string(), "tab\\x09here", out});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    CostumePictureTexts texts;
    std::string error;
    ASSERT_TRUE(ReadCostumePicture(Bytes(out), texts, error)) << error;
    EXPECT_EQ(texts.parameters, record["costumeParameter"]);
    EXPECT_TRUE(texts.allowR15Mode);

    // Overwrites the exported picture with other bytes, so a replace would be visible.
    dir.Write("one.png", "not mine to replace");
    run = Tool({"export", saveFile.string(), "tab\there", out});
    // Without --force the existing file is refused and its bytes stay as they were.
    EXPECT_EQ(run.status, kExitFailed);
    EXPECT_EQ(run.err, "costume-tool: " + out + " already exists; add --force to replace it\n");
    EXPECT_EQ(Bytes(out), "not mine to replace");

    // --force is accepted before the positional arguments.
    run = Tool({"export", "--force", saveFile.string(), "tab\there", out});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_TRUE(ReadCostumePicture(Bytes(out), texts, error)) << error;
}

TEST(CostumeToolPictures, SkipBrokenExportsTheOtherSlots)
{
    TempDir dir;
    // One exportable slot, one without a thumbnail, and one whose allowR15Mode is a string.
    const auto saveFile = dir.Write(
        "costume.sav", SaveFileText(InnerDocument(
                           {{"good", CostumeRecord({{"characterKind", 1}}, true, QuadrantPngBase64(2, 2, kRed, kRed, kRed, kRed))},
                            {"new", CostumeRecord({{"characterKind", 0}})},
                            {"text-flag", {{"allowR15Mode", "yes"}, {"base64ThumbnailImage", QuadrantPngBase64(2, 2, kRed, kRed, kRed, kRed)}}}})));
    const ToolRun run = Tool({"export-all", "--skip-broken", saveFile.string(), (dir.Path() / "out").string()});
    // Skipped slots turn success into the warnings exit code, not failure.
    EXPECT_EQ(run.status, kExitWarnings);
    EXPECT_EQ(run.out, "good.png\tgood\n");
    // One line per skipped slot with its reason, then a count of exported slots out of all slots.
    EXPECT_EQ(run.err, "costume-tool: skipping slot new: it has no thumbnail\n"
                       "costume-tool: skipping slot text-flag: allowR15Mode is not a boolean (it is string)\n"
                       "costume-tool: exported 1 of 3 slots\n");
    EXPECT_EQ(Snapshot(dir.Path() / "out").size(), 1u);
}

TEST(CostumeToolPictures, EveryRefusalLeavesEveryFileUntouched)
{
    const std::string thumbnail = QuadrantPngBase64(2, 2, kRed, kGreen, kBlue, kWhite);
    const std::string png = QuadrantPng(2, 2, kRed, kGreen, kBlue, kWhite);
    // The first 40 bytes of a valid PNG, Base64 encoded: decodable Base64 but an unreadable PNG.
    const std::string truncated = EncodeBase64(reinterpret_cast<const std::uint8_t*>(png.data()), 40);
    const std::string goodPicture = PngWithTexts({{"cPRp", R"({"characterKind":4})"}, {"rJHo", "0"}, {"tMNl", thumbnail}});
    struct Case
    {
        const char* what;
        std::vector<std::string> args; // "@" stands for the test's folder
        std::string err;               // a part of what standard error says
    };
    // Each case must fail with kExitFailed, print nothing on stdout, include the given text on
    // stderr and leave every file in the folder as it was.
    const Case cases[] = {
        {"a slot without thumbnail", {"export-all", "@/costume.sav", "@/new-folder"},
         "cannot export slot new: it has no thumbnail"},
        {"a thumbnail that does not decode", {"export-all", "--force", "@/costume.sav", "@/pictures"},
         "cannot export slot truncated: thumbnail is not a readable PNG"},
        {"a picture already there", {"export-all", "--skip-broken", "@/costume.sav", "@/pictures"},
         (fs::path("pictures") / "good.png").u8string() + " already exists"},
        {"the folder is a file", {"export-all", "@/costume.sav", "@/costume.sav"}, "is not a folder"},
        {"export over a file", {"export", "@/costume.sav", "good", "@/pictures/good.png"}, "already exists"},
        {"export to a folder", {"export", "@/costume.sav", "good", "@/pictures"}, "is a folder"},
        {"export of no slot", {"export", "@/costume.sav", "nobody", "@/x.png"}, "no slot named nobody"},
        {"export without thumbnail", {"export", "@/costume.sav", "new", "@/x.png"}, "it has no thumbnail"},
        {"export from a refused file", {"export", "@/refused.sav", "good", "@/x.png"}, "Not Costume Data"},
        {"import of no PNG", {"import", "@/costume.sav", "good", "@/costume.sav"}, "Decoder Error: "},
        {"import of two texts", {"import", "@/costume.sav", "good", "@/two.png"}, "Incorrect File Format"},
        {"import of broken JSON", {"import", "@/costume.sav", "good", "@/broken-json.png"}, "parse_error"},
        {"import of an array", {"import", "@/costume.sav", "good", "@/array.png"}, "type_error"},
        {"import of a bad flag", {"import", "@/costume.sav", "good", "@/bad-flag.png"}, "invalid stoi argument"},
        {"import into no slot", {"import", "@/costume.sav", "nobody", "@/good-picture.png"}, "no slot named nobody"},
        {"import into a number", {"import", "@/costume.sav", "number", "@/good-picture.png"}, "type_error"},
        {"import into a refused file", {"import", "@/refused.sav", "good", "@/good-picture.png"}, "Not Costume Data"},
        {"import of a folder", {"import", "@/costume.sav", "good", "@/pictures"}, "it is a folder"},
        {"import without its safety copy", {"import", "@/costume.sav", "good", "@/good-picture.png"},
         "Cannot make the safety copy"},
        {"import of nothing", {"import", "@/costume.sav", "good", "@/missing.png"}, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder with the same inputs, so no case can see another's
        // leftovers.
        TempDir dir;
        dir.Write("costume.sav",
                  SaveFileText(InnerDocument({{"good", CostumeRecord({{"characterKind", 1}}, true, thumbnail)},
                                              {"new", CostumeRecord({{"characterKind", 0}})},
                                              {"number", 5},
                                              {"truncated", CostumeRecord(json::object(), true, truncated)}})));
        // A save the tool refuses, per the expected Not Costume Data message.
        dir.Write("refused.sav", R"({"keys":["Costume"],"values":["{}"]})");
        // An existing picture that export and export-all without --force must not replace.
        dir.Write("pictures/good.png", "an older picture");
        // A folder where the safety copy would go: the copy fails, so the save must not happen.
        dir.Write("costume.sav.bak/keep", "");
        dir.Write("good-picture.png", goodPicture);
        // Lacks the tMNl text, so the picture holds only two of the three costume texts.
        dir.Write("two.png", PngWithTexts({{"cPRp", "{}"}, {"rJHo", "1"}}));
        dir.Write("broken-json.png", PngWithTexts({{"cPRp", "{"}, {"rJHo", "1"}, {"tMNl", thumbnail}}));
        dir.Write("array.png", PngWithTexts({{"cPRp", "[1]"}, {"rJHo", "1"}, {"tMNl", thumbnail}}));
        dir.Write("bad-flag.png", PngWithTexts({{"cPRp", "{}"}, {"rJHo", "abc"}, {"tMNl", thumbnail}}));
        const auto before = Snapshot(dir.Path());

        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg[0] == '@' ? dir.Path().string() + arg.substr(1) : arg);
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, kExitFailed) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.what << "\n" << run.err;
        // The strongest check: not one file, not even a .bak, was created, changed or removed.
        EXPECT_EQ(Snapshot(dir.Path()), before) << c.what;
    }
}

TEST(CostumeToolPictures, APictureWithoutACostumeSaysWhyInImportAndAdd)
{
    TempDir dir;
    const std::string thumbnail = QuadrantPngBase64(2, 2, kRed, kGreen, kBlue, kWhite);
    const fs::path save = dir.Write(
        "costume.sav", SaveFileText(InnerDocument({{"good", CostumeRecord({{"characterKind", 1}}, true, thumbnail)}})));
    struct Case
    {
        const char* file;
        std::string bytes;
        std::string says; // a part of the reason, in the words the editor uses too
    };
    const Case cases[] = {
        {"from-chat.png", "\xFF\xD8\xFF\xE0" + std::string(60, '\0'),
         "This file is a JPEG picture, not a PNG. Costume data travels only in the original PNG file: ask the "
         "sender for the file itself or for a costume code."},
        {"stripped.png", PngWithTexts({{"Software", "an image host"}}),
         "Incorrect File Format: this PNG carries no costume: it holds none of the texts cPRp, rJHo and tMNl (a site "
         "it went through may have removed them)."},
        {"huge-thumbnail.png",
         PngWithTexts({{"cPRp", "{}"},
                       {"rJHo", "1"},
                       {"tMNl", Base64Text(PngFromChunks({IhdrChunk(100000, 100000),
                                                          PngChunk("IDAT", ZlibOfZeros(100)), PngChunk("IEND", "")}))}}),
         "The costume's thumbnail text (tMNl) cannot be shown: it is too large (100000 x 100000)."},
        {"maybe.png", PngWithTexts({{"cPRp", "{}"}, {"rJHo", "maybe"}, {"tMNl", thumbnail}}),
         "The costume's allowR15Mode flag text (rJHo) is damaged: \"maybe\" is not 0 or 1 (invalid stoi argument)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string picture = dir.Write(c.file, c.bytes).string();
        // The very words the editor shows for this picture.
        CostumePictureTexts texts;
        std::string reason;
        // The editor's reader must fail too, and its reason text is then required verbatim in both
        // command messages below.
        ASSERT_FALSE(ReadCostumePicture(c.bytes, texts, reason));
        ASSERT_NE(reason.find(c.says), std::string::npos) << reason;
        const auto before = Snapshot(dir.Path());

        const ToolRun imported = Tool({"import", save.string(), "good", picture});
        EXPECT_EQ(imported.status, kExitFailed);
        // import gives the picture path, then the same reason.
        EXPECT_EQ(imported.err, "costume-tool: " + picture + ": " + reason + "\n");

        const ToolRun added = Tool({"add", save.string(), picture});
        EXPECT_EQ(added.status, kExitFailed);
        // add names the picture it could not add, then says the save file was not written.
        EXPECT_EQ(added.err, "costume-tool: cannot add " + picture + ": " + reason + "\ncostume-tool: nothing added; " +
                                 save.string() + " was not written\n");
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
}
