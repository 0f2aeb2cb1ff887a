/*
 * Tests loading a costume save file and writing it back. Text goes through ParseJsonText, then
 * FindRefusal checks the outer layer and returns a message when it refuses it, and
 * DecodeCostumeSaveData splits an accepted document into version, dictionary and the members it
 * does not know, which SerialiseSaveFile writes back. Outcome runs these steps and decodes both a
 * temporary and the kept document, requiring the two results to agree. Further tests cover version
 * conversion, slot order, nesting depth, text of white space alone, the default path suffix and
 * byte-exact file reading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

// What the loader makes of a file's text: the refusal message, "accepted",
// "unreadable" (parse error) or "decode error" (a fault behind an accepted
// outer layer).
std::string Outcome(const std::string& text, CostumeSaveData* decoded = nullptr)
{
    json outer;
    try {
        outer = ParseJsonText(text);
    } catch (const json::parse_error&) {
        outer = nullptr; // refused by the next check like any non-object
    }
    // Parse errors and bad outer shapes therefore share one message: the empty file and "[1,2]"
    // both get kIncorrectDataFormat.
    if (const auto refusal = FindRefusal(outer))
        return *refusal;
    // The decode that takes the document apart (loading uses it) must agree
    // with the one that copies, in outcome and in every part kept.
    std::optional<CostumeSaveData> consumed;
    try {
        // json(outer) is a temporary, so this call may take the document apart while outer stays
        // whole for the decode below; an exception leaves consumed empty.
        consumed = DecodeCostumeSaveData(json(outer));
    } catch (const std::exception&) {
    }
    try {
        CostumeSaveData data = DecodeCostumeSaveData(outer);
        EXPECT_TRUE(consumed) << "only the consuming decode failed";
        if (consumed) {
            EXPECT_EQ(consumed->saveFileVersion, data.saveFileVersion);
            EXPECT_EQ(consumed->dictionary, data.dictionary);
            EXPECT_EQ(consumed->otherInnerMembers, data.otherInnerMembers);
            EXPECT_EQ(consumed->otherOuterMembers, data.otherOuterMembers);
            EXPECT_EQ(consumed->otherValues, data.otherValues);
        }
        if (decoded)
            *decoded = std::move(data);
        return "accepted";
    } catch (const std::exception&) {
        EXPECT_FALSE(consumed) << "only the copying decode failed";
        return "decode error";
    }
}

std::string Outer(const json& keys, const json& values)
{
    // Builds an outer layer from any keys and values, valid or not, for the cases that break its
    // shape.
    return json{{"keys", keys}, {"values", values}}.dump();
}

const json kRecord = CostumeRecord({{"characterKind", 1}});

struct AcceptanceCase
{
    const char* name;
    std::string text;
    std::string outcome;
};

TEST(SaveFileAcceptance, OutcomeOfEachKindOfFile)
{
    const std::string valid = SaveFileText(InnerDocument({{"Player000", kRecord}}));
    // Faults in the outer shape give kIncorrectDataFormat, and a lone key other than exactly
    // "costume" gives kNotCostumeData. Faults in the values or the inner document pass FindRefusal
    // and fail only in the decode. A null, empty or absent dictionary is accepted, and so are
    // versions 3.9 and true.
    const AcceptanceCase cases[] = {
        {"valid", valid, "accepted"},
        {"not JSON", "{\"keys\": [\"costume\"], ", kIncorrectDataFormat},
        {"empty file", "", kIncorrectDataFormat},
        {"comments are not JSON", "/* x */" + valid, kIncorrectDataFormat},
        {"not an object", "[1,2]", kIncorrectDataFormat},
        {"no keys", json{{"values", {"{}"}}}.dump(), kIncorrectDataFormat},
        {"no values", json{{"keys", {"costume"}}}.dump(), kIncorrectDataFormat},
        {"two keys", Outer({"costume", "other"}, {"{}", "{}"}), kIncorrectDataFormat},
        {"keys an object of two", Outer({{"a", 1}, {"b", 2}}, {"{}"}), kIncorrectDataFormat},
        {"key differs in case", Outer({"Costume"}, {"{}"}), kNotCostumeData},
        {"no key at all", Outer(json::array(), {"{}"}), kNotCostumeData},
        {"keys not an array", Outer("costume", {"{}"}), kNotCostumeData},
        {"keys null", Outer(nullptr, {"{}"}), kNotCostumeData},
        {"first key not a string", Outer({7}, {"{}"}), kNotCostumeData},
        {"dictionary empty object", SaveFileText(InnerDocument(json::object())), "accepted"},
        {"dictionary null", SaveFileText(InnerDocument(nullptr)), "accepted"},
        {"dictionary absent", SaveFileText({{"saveFileVersion", 1}}), "accepted"},
        {"extra members in both layers",
         json{{"keys", {"costume"}},
              {"values", {json{{"dictionary", {{"a", kRecord}}}, {"saveFileVersion", 2}, {"extra", 1}}.dump(), "second"}},
              {"more", true}}
             .dump(),
         "accepted"},
        {"version 3.9", SaveFileText(InnerDocument(nullptr, 3.9)), "accepted"},
        {"version true", SaveFileText(InnerDocument(nullptr, true)), "accepted"},
        {"values empty", Outer({"costume"}, json::array()), "decode error"},
        {"values not an array", Outer({"costume"}, "{}"), "decode error"},
        {"first value not a string", Outer({"costume"}, {json::object()}), "decode error"},
        {"inner text not JSON", Outer({"costume"}, {"{\"dictionary\":"}), "decode error"},
        {"inner text not an object", Outer({"costume"}, {"[7]"}), "decode error"},
        {"version missing", SaveFileText({{"dictionary", nullptr}}), "decode error"},
        {"version a string", SaveFileText(InnerDocument(nullptr, "7")), "decode error"},
        {"version null", SaveFileText(InnerDocument(nullptr, nullptr)), "decode error"},
        {"dictionary an array", SaveFileText(InnerDocument(json::array({kRecord}))), "decode error"},
        {"dictionary a string", SaveFileText(InnerDocument("slots")), "decode error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Outcome(c.text), c.outcome) << c.name;
}

TEST(SaveFileAcceptance, KeepsOnlyVersionAndDictionary)
{
    const json dictionary = {{"b", kRecord}, {"a", CostumeRecord({}, false)}};
    CostumeSaveData data;
    // The dictionary must come back equal to the one written, with the extra "other" member kept
    // out of it.
    ASSERT_EQ(Outcome(SaveFileText({{"dictionary", dictionary}, {"saveFileVersion", 12}, {"other", 5}}), &data), "accepted");
    EXPECT_EQ(data.saveFileVersion, 12u);
    EXPECT_EQ(data.dictionary, dictionary);

    ASSERT_EQ(Outcome(SaveFileText(InnerDocument(json::object())), &data), "accepted");
    EXPECT_TRUE(data.dictionary.empty());
    ASSERT_EQ(Outcome(SaveFileText(InnerDocument(nullptr)), &data), "accepted");
    // A null dictionary stays null rather than becoming an empty object.
    EXPECT_TRUE(data.dictionary.is_null());
}

TEST(SaveFileVersion, ConvertsLikeTheGame)
{
    // Numbers truncate toward zero and then wrap to 32 bits: 3.9 gives 3, -3.9 gives -3 and so
    // 4294967293 (2^32 - 3), and -1 gives 4294967295. 0x100000005 keeps its low 32 bits, 5, and
    // true and false give 1 and 0.
    const std::pair<json, std::uint32_t> cases[] = {
        {7, 7u},
        {3.9, 3u},
        {-3.9, 4294967293u},
        {true, 1u},
        {false, 0u},
        {-1, 4294967295u},
        {json(std::uint64_t{0x100000005}), 5u},
        {1.0, 1u},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(SaveFileVersionFrom(value), expected) << value.dump();

    // A double too large to convert throws, and so do a string, null, an array and an object.
    for (const json& bad : {json(1e300), json("7"), json(nullptr), json::array(), json::object()})
        EXPECT_ANY_THROW(SaveFileVersionFrom(bad)) << bad.dump();
}

TEST(SlotNames, ListedInByteOrder)
{
    const json dictionary = {{"b", kRecord}, {"a", kRecord}, {"Player010", kRecord}, {"Player002", kRecord}};
    // Byte order puts uppercase before lowercase, so the Player names come before a and b, and
    // zero padding keeps Player002 before Player010.
    EXPECT_EQ(SlotNames(dictionary), (std::vector<std::string>{"Player002", "Player010", "a", "b"}));
    EXPECT_TRUE(SlotNames(nullptr).empty());
    EXPECT_TRUE(SlotNames(json::object()).empty());
}

TEST(JsonDepth, DeepNestingIsRefusedWithoutCrashing)
{
    const int deep = 100000;
    // 100000 brackets, far past kMaxJsonDepth, must throw std::runtime_error instead of crashing
    // the process.
    EXPECT_THROW(ParseJsonText(std::string(deep, '[') + std::string(deep, ']')), std::runtime_error);

    // A hostile inner document is refused the same way, as a decode error.
    const std::string deepInner = "{\"saveFileVersion\":1,\"dictionary\":{\"a\":" + std::string(deep, '[') +
                                  std::string(deep, ']') + "}}";
    // The outer layer is valid, so the depth limit only applies when the inner string is parsed,
    // which makes this a decode error.
    EXPECT_EQ(Outcome(Outer({"costume"}, {deepInner})), "decode error");

    const int fine = kMaxJsonDepth - 1;
    // One level below kMaxJsonDepth still parses, which pins down where the limit lies.
    EXPECT_NO_THROW(ParseJsonText(std::string(fine, '[') + std::string(fine, ']')));
}

TEST(JsonWhiteSpace, AloneIsRefusedInTheLibrarysOwnWords)
{
    // Refused without the library's parse, which keeps every character of
    // it: the same error, at the same line and column.
    for (const std::string& text : std::vector<std::string>{"", " ", "\n", "\t\r\n  ", "  \n\n   \n\t",
                                                             std::string(5000, ' ') + "\n ",
                                                             "\r\n" + std::string(5000, '\t')}) {
        SCOPED_TRACE(testing::PrintToString(text));
        std::string expected;
        try {
            (void)json::parse(text);
        } catch (const json::parse_error& error) {
            // The expected text is the library's own message for this input, position included.
            expected = error.what();
        }
        ASSERT_FALSE(expected.empty());
        try {
            ParseJsonText(text);
            ADD_FAILURE() << "white space alone was accepted";
        } catch (const json::parse_error& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
}

TEST(DefaultSavePath, SuffixUsesTheNativeSeparator)
{
    EXPECT_EQ(DefaultSaveFileSuffix('\\'), "\\AppData\\LocalLow\\Brightfen\\Thornvale\\costume.sav");
    // The same path pieces are joined by whichever separator is passed.
    EXPECT_EQ(DefaultSaveFileSuffix('/'), "/AppData/LocalLow/Brightfen/Thornvale/costume.sav");
}

TEST(FileBytes, ReadsWholeFilesAtAnyPath)
{
    TempDir dir;
    std::string binary("a\0b\r\n\xff", 6);
    // The folder name has non-ASCII characters and a space, given as UTF-8 through u8path. The
    // bytes include NUL, CR LF and 0xFF, and must come back unchanged, with no line-ending
    // translation.
    const auto path = dir.Write(std::filesystem::u8path("Kostüm ☃/costume.sav"), binary);
    std::string read;
    ASSERT_TRUE(ReadFileBytes(path, read));
    EXPECT_EQ(read, binary);
    EXPECT_FALSE(ReadFileBytes(dir.Path() / "missing.sav", read));
}

} // namespace

namespace {
TEST(SerialiseSaveFile, ExactLineForOneNewSlot)
{
    CostumeSaveData data;
    data.saveFileVersion = 7;
    // operator[] turns a null dictionary into an object and adds the member; the three record
    // members are listed out of sorted order.
    data.dictionary["Player000"] = {{"allowR15Mode", true},
                                    {"costumeParameter", {{"characterKind", 0}}},
                                    {"base64ThumbnailImage", nullptr}};
    // The record's members come out sorted rather than in insertion order, and no spaces are
    // added.
    EXPECT_EQ(SerialiseSaveFile(data),
              R"({"keys":["costume"],"values":["{\"dictionary\":{\"Player000\":{\"allowR15Mode\":true,)"
              R"(\"base64ThumbnailImage\":null,\"costumeParameter\":{\"characterKind\":0}}},\"saveFileVersion\":7}"]})");
}

TEST(SerialiseSaveFile, KeepsUnknownMembersOfBothLayersAndSpaces)
{
    // The source has version 3.9, an unknown inner member, two extra values and an unknown outer
    // member.
    const std::string text =
        json{{"keys", {"costume"}},
             {"values", {json{{"dictionary", {{"Red Hat", {{"note", "two words"}}}}}, {"saveFileVersion", 3.9},
                              {"future", {1, 2}}}
                             .dump(),
                         "second", 5}},
             {"more", true}}
            .dump();
    const CostumeSaveData data = DecodeCostumeSaveData(ParseJsonText(text));
    const json written = json::parse(SerialiseSaveFile(data));
    EXPECT_EQ(written["more"], true);
    // Values after the first keep their order and types; only values[0] is rewritten.
    EXPECT_EQ(written["values"], (json{written["values"][0], "second", 5}));
    const json inner = json::parse(written["values"][0].get<std::string>());
    // The version is written back as the converted integer 3, while the unknown member "future" is
    // kept.
    EXPECT_EQ(inner, (json{{"dictionary", {{"Red Hat", {{"note", "two words"}}}}}, {"saveFileVersion", 3},
                           {"future", {1, 2}}}));
}
} // namespace
