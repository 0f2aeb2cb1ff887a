// The fast JSON front end against the JSON library's own parser: for every
// text the editor's parse gives the library's value (with the same number
// kinds) or the library's error text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/FastJson.h"
#include "core/savefile/SaveCopy.h"
#include "core/savefile/SaveFile.h"
#include "support/Fixtures.h"
#include "support/JsonReference.h"

using nlohmann::json;

namespace {

std::string Nested(int levels, const std::string& open, const std::string& middle, const std::string& close)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    text += middle;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

// The outer layer of a save file as the game writes it, around `body`, the
// characters of its one string as they stand in the text.
std::string Outer(const std::string& body)
{
    return "{\"keys\":[\"costume\"],\"values\":[\"" + body + "\"]}";
}

struct Case
{
    std::string text;
    bool fast; // decided by the fast path, not handed to the library
};

std::vector<Case> Cases()
{
    const std::string longText(10000, 'x');
    const std::string veryLong(20000, 'y');
    return {
        // numbers of every kind
        {"[0, -0, 1, -1, 7, -7, 1.0, -0.0, 0.5, 1e2, 1E+2, 1e-2, 2.5E-3]", true},
        {"[9223372036854775807, 9223372036854775808, 18446744073709551615, -9223372036854775808]", true},
        {"[18446744073709551616, -9223372036854775809, 123456789012345678901234567890]", true},
        {"[1e308, 1.7976931348623157e308, 2.2250738585072014e-308, 4.9e-324, 0.30000000000000004]", true},
        {"[123.456e-7, 100000000000000000000000.5, -1.5e+10, 3.141592653589793238462643383279]", true},
        {"{\"a\": 1e400}", false},
        {"[-1e400]", false},
        {"[1e-400]", false},
        {"[" + std::string(400, '9') + "]", false},
        {"[01]", false}, {"[1.]", false}, {"[.5]", false}, {"[+1]", false}, {"[-]", false},
        {"[1e]", false}, {"[1e+]", false}, {"[--1]", false}, {"[0x10]", false}, {"[NaN]", false},
        {"[Infinity]", false}, {"[1.5e3.2]", false}, {"[1a]", false}, {"[- 1]", false}, {"[1 .5]", false},
        // literals
        {"[true, false, null]", true},
        {"[tru]", false}, {"[truex]", false}, {"[nul]", false}, {"[truefalse]", false}, {"[True]", false},
        {"[null1]", false},
        // strings, escapes and Unicode
        {"[\"\", \"abc\", \"a b\", \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", true},
        {"[\"\\u0000\", \"\\u0041\\u00e9\\u20AC\", \"\\ud83d\\ude00\", \"\\uD83D\\uDE00x\"]", true},
        {"[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\", \"\xef\xbf\xbf\"]", true},
        {"[\"" + longText + "\\n" + longText + "\"]", true},
        {"[\"" + longText + "\"]", true},
        // a string that fills most of the text (the inner layer of a save
        // file): its value takes the text's own buffer when the text is given
        {"[\"" + longText + "\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u00e9\\u20AC\\ud83d\\ude00" + longText + "\"]", true},
        {"{\"v\": [\"" + longText + "\\n\"], \"w\": 1}", true},
        {"[\"" + longText + "\\n" + longText + "\", x]", false},
        {"[\"" + longText + "\\n" + longText + "\"] x", false},
        {"[\"" + longText + "\\x" + longText + "\"]", false},
        {"[\"" + longText + "\\ud800" + longText + "\"]", false},
        {"[\"" + longText + "\\n" + longText + "\"", false},
        {"{\"v\": [\"" + longText + "\"], \"v\": 1}", true},
        {"{\"v\": {\"a\": [\"" + longText + "\\t\"]}, \"w\": 2, \"v\": null}", true},
        {"{\"v\": 1, \"v\": \"" + longText + "\\t\"}", true},
        {"{\"" + longText + "\": 1}", true},
        // the outer layer of a save file as it is written, and texts that
        // start and end like it but are something else
        {Outer(""), true},
        {Outer("{\\\"a\\\":[1,\\\"x\\\\\\\\y\\\"]}"), true},
        {Outer(longText + "\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u00e9\\u20AC\\ud83d\\ude00" + longText), true},
        {Outer("0123456789abcd\\\"\\\\\\\"\\u0041\\\\" + std::string(40, 'q') + "\\ud83d\\ude00"), true},
        {Outer("a\",\"b"), true},
        {Outer("a\"], \"x\": [\"b"), true},
        {Outer(longText + "\",\"" + longText), true},
        {Outer("a\"]}, {\"b"), false},
        {Outer(longText + "\x01" + longText), false},
        {Outer(longText + "\\x" + longText), false},
        {Outer(longText + "\\ud800" + longText), false},
        {Outer(longText + "\xff" + longText), false},
        {Outer(longText + "\xe2\x82" + longText), false},
        {Outer("abc\\"), false},
        {Outer("abc\\u00"), false},
        {Outer("{}") + " ", true},
        // strings long enough to be copied on a second thread, among them
        // ones that a duplicate name drops and ones in texts that fail later
        {"{\"t\": [\"" + veryLong + "\", \"" + veryLong + "z\"], \"u\": \"" + veryLong + "\"}", true},
        {"{\"t\": [\"" + veryLong + "\"], \"t\": {\"x\": \"" + veryLong + "\"}, \"u\": \"" + veryLong + "\", \"t\": 2}", true},
        {"{\"t\": [\"" + veryLong + "\"], \"u\": \"" + veryLong + "\", \"t\": [\"" + veryLong + "\\n\"]}", true},
        {"[\"" + veryLong + "\", \"" + veryLong + "\", x]", false},
        {"[\"" + veryLong + "\\n\\u00e9\\ud83d\\ude00\", \"" + veryLong + "\\\\\"]", true},
        {"[\"" + veryLong + "\", \"" + veryLong + "\\x\"]", false},
        {"[\"" + veryLong + "\\udc00\", \"" + veryLong + "\"]", false},
        {"[\"" + veryLong + "\", \"" + veryLong + "\"] x", false},
        {"[\"\\\\\", \"\\\\\\\"\", \"a\\\\\\\\\"]", true},
        {"[\"\\ud800\"]", false}, {"[\"\\udc00\"]", false}, {"[\"\\ud800\\u0041\"]", false},
        {"[\"\\ud800x\"]", false}, {"[\"\\x41\"]", false}, {"[\"\\u12\"]", false}, {"[\"\\u12G4\"]", false},
        {"[\"\\'\"]", false}, {"[\"a\x01\"]", false}, {"[\"a\tb\"]", false}, {"[\"a\nb\"]", false},
        {"[\"\x1f\"]", false}, {"[\"\xff\"]", false}, {"[\"\xc0\xaf\"]", false}, {"[\"\xed\xa0\x80\"]", false},
        {"[\"\xe2\x82\"]", false}, {"[\"\xf4\x90\x80\x80\"]", false}, {"[\"\x80\"]", false},
        {"[\"abc]", false}, {"[\"abc\\\"]", false},
        // objects and arrays
        {"{}", true}, {"[]", true}, {" \t\r\n{ \"a\" : [ 1 , { } , [ ] ] } \n", true},
        {"{\"b\":1,\"a\":2,\"c\":{\"z\":[],\"y\":{}}}", true},
        {"{\"a\":1,\"a\":2}", true},
        {"{\"b\":1,\"a\":{\"x\":1},\"b\":3,\"a\":[2]}", true},
        {"{\"\\u0061\":1,\"a\":2}", true},
        {"{\"\\u0000\":null,\"\":0}", true},
        {"[1,]", false}, {"{\"a\":1,}", false}, {"[1 2]", false}, {"{\"a\" 1}", false}, {"{\"a\":}", false},
        {"[1}", false}, {"{\"a\":1]", false}, {"[1", false}, {"{\"a\":1", false}, {"[1]]", false},
        {"{}}", false}, {"{}{}", false}, {"[] x", false}, {"[],", false}, {"{1:2}", false},
        {"{\"a\":1 \"b\":2}", false}, {"[,1]", false}, {"{,}", false}, {"[\"a\":1]", false},
        {"{\"a\",\"b\"}", false}, {"]", false}, {"}", false}, {"[[]", false}, {"[]]", false},
        {"[{]}", false}, {"{\"a\":[}]", false}, {"{\"a\":{\"b\":1]}", false}, {"[1]}", false},
        // what surrounds the value
        {"", false}, {"   ", false}, {"\xEF\xBB\xBF[1]", false}, {"\f[1]", false}, {"[1]\f", false},
        {"[1]\v", false}, {"/* c */ [1]", false}, {"[1] // c", false}, {"[1]\n\n", true},
        // values at the top that are not containers
        {"5", false}, {"\"s\"", false}, {"null", false}, {"true", false}, {"-0", false}, {"1 2", false},
        // nesting at and beyond the limit
        {Nested(512, "[", "", "]"), true},
        {Nested(512, "[", "1", "]"), true},
        {Nested(513, "[", "", "]"), true},
        {Nested(513, "[", "1", "]"), false},
        {Nested(514, "[", "", "]"), false},
        {Nested(511, "{\"a\":", "{}", "}"), true},
        {Nested(512, "{\"a\":", "{}", "}"), true},
        {Nested(512, "{\"a\":", "1", "}"), true},
        {Nested(513, "{\"a\":", "1", "}"), false},
        {Nested(100000, "[", "", "]"), false},
        {Nested(100000, "[", "", ""), false},
        {"[1," + Nested(600, "[", "", "]") + ", x]", false},
        {"[x, " + Nested(600, "[", "", "]") + "]", false},
    };
}

json ParseGivenText(const std::string& text)
{
    std::string given = text;
    return ParseJsonText(std::move(given));
}

std::string Printable(const std::string& text)
{
    std::string shown = text.size() > 120 ? text.substr(0, 120) + "..." : text;
    return json(shown).dump(-1, ' ', true, json::error_handler_t::replace);
}

} // namespace

TEST(FastJson, SameValuesAndErrorsAsTheLibrary)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Printable(c.text));
        const std::string expected = ParseOutcome(c.text, &ReferenceParse);
        EXPECT_EQ(ParseOutcome(c.text, &ParseJsonText), expected);

        EXPECT_EQ(ParseOutcome(c.text, &ParseGivenText), expected);

        const std::optional<json> fast = ParseJsonFast(c.text, kMaxJsonDepth);
        EXPECT_EQ(fast.has_value(), c.fast);
        if (fast)
            EXPECT_EQ("value " + DescribeJson(*fast), expected);

        // Given the text, the fast path leaves it whole whenever it gives up,
        // so that the library can parse it.
        std::string given = c.text;
        const std::optional<json> taken = ParseJsonFast(std::move(given), kMaxJsonDepth);
        EXPECT_EQ(taken.has_value(), c.fast);
        if (taken)
            EXPECT_EQ("value " + DescribeJson(*taken), expected);
        else
            EXPECT_TRUE(given == c.text);
    }
}

TEST(FastJson, NulBytesAreLeftToTheLibrary)
{
    // The library reads a NUL as the end of the text, so the fast path must
    // never accept one, wherever it stands: only then is searching for NUL
    // left to texts that the fast path hands on.
    for (const std::string& valid :
         {" {\"a\" : [1, -2.5e3, \"x\\ny\", true, null, \"" + std::string(40, 'z') + "\"], \"b\\u0041\":{\"c\":false}} ",
          Outer("{\\\"a\\\":\\\"" + std::string(40, 'z') + "\\\"}")}) {
    ASSERT_TRUE(ParseJsonFast(valid, kMaxJsonDepth).has_value());
    for (std::size_t at = 0; at <= valid.size(); ++at) {
        for (const bool replace : {false, true}) {
            if (replace && at == valid.size())
                continue;
            std::string text = valid;
            if (replace)
                text[at] = '\0';
            else
                text.insert(at, 1, '\0');
            SCOPED_TRACE(std::to_string(at) + (replace ? " replaced" : " inserted"));
            EXPECT_FALSE(ParseJsonFast(text, kMaxJsonDepth).has_value());
            std::string given = text;
            EXPECT_FALSE(ParseJsonFast(std::move(given), kMaxJsonDepth).has_value());
            const std::string outcome = ParseOutcome(text, &ParseJsonText);
            EXPECT_NE(outcome.find("holds a NUL byte at offset " + std::to_string(at)), std::string::npos) << outcome;
        }
    }
    }
}

TEST(FastJson, BothLayersOfASaveFileTakeTheFastPath)
{
    json dictionary = json::object();
    for (int i = 0; i < 40; ++i) {
        const json parameters = {{"characterKind", i % 3},
                                 {"height", 1.25 + i},
                                 {"tags", {"a b", u8"\u00e9t\u00e9", "q\"uote\\"}},
                                 {"offset", {-1, 0u, 2.0, -0.0}},
                                 {"empty", json::object()}};
        dictionary["Slot" + std::to_string(i)] =
            CostumeRecord(parameters, i % 2 == 0, std::string(5000 + i, static_cast<char>('A' + i % 26)));
    }
    const std::string file = SaveFileText(InnerDocument(dictionary, 3.5));

    const std::optional<json> outer = ParseJsonFast(file, kMaxJsonDepth);
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(DescribeJson(*outer), DescribeJson(ReferenceParse(file)));

    // The inner text is kept with room to be parsed where it lies.
    const std::string& innerText = outer->at("values").at(0).get_ref<const std::string&>();
    EXPECT_GE(innerText.capacity(), innerText.size() + kJsonPadding);
    const std::optional<json> inner = ParseJsonFast(innerText, kMaxJsonDepth);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(DescribeJson(*inner), DescribeJson(ReferenceParse(innerText)));

    const CostumeSaveData data = DecodeCostumeSaveData(*outer);
    EXPECT_EQ(data.dictionary, dictionary);
    EXPECT_EQ(data.saveFileVersion, 3u);
}

TEST(FastJson, ManyMembersInOneObject)
{
    // A hundred thousand slots: the callback parser was quadratic here.
    std::string text = "{";
    for (int i = 0; i < 100000; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i) + "\":[" + std::to_string(i) + "]";
    text += "}";
    const json value = ParseJsonText(text);
    ASSERT_EQ(value.size(), 100000u);
    EXPECT_EQ(value.at("99999").at(0), 99999u);
    // The same length of text with a fault at its end is refused the same way.
    text.back() = ',';
    EXPECT_THROW(ParseJsonText(text), json::parse_error);
}

namespace {
// The text the library itself prints for a document: both layers built as
// values, the inner one printed into a string of the outer one.
std::string ReferenceSaveText(const CostumeSaveData& data)
{
    json inner = data.otherInnerMembers.is_object() ? data.otherInnerMembers : json::object();
    inner["saveFileVersion"] = data.saveFileVersion;
    inner["dictionary"] = data.dictionary;
    json outer = data.otherOuterMembers.is_object() ? data.otherOuterMembers : json::object();
    outer["keys"] = json::array({"costume"});
    json values = json::array({inner.dump()});
    for (const json& value : data.otherValues)
        values.push_back(value);
    outer["values"] = std::move(values);
    return outer.dump();
}
} // namespace

TEST(SaveText, SameBytesAsTheLibraryPrintsBothLayers)
{
    CostumeSaveData data;
    data.saveFileVersion = 4294967295u;
    data.dictionary = {
        {"Player000", {{"allowR15Mode", true}, {"costumeParameter", {{"characterKind", 0}}}}},
        {"q\"u\\o/te \x01\x1f\x7f", {{"s", "tab\tnl\ncr\r\"\\/ \xc3\xa9\xf0\x9f\x98\x80"}, {"n", {-1, 2u, 0.1, -0.0, 1e300}}}},
        {"", {{"e", json::object()}, {"a", json::array()}, {"z", nullptr}, {"b", false}}},
    };
    const CostumeSaveData plain = data;
    data.otherInnerMembers = {{"a", 1}, {"e", "\"x\""}, {"z", {{"k", "\\"}}}};
    data.otherOuterMembers = {{"a", "first"}, {"kz", 2}, {"w", {1, "\""}}};
    data.otherValues = {"second", {{"x", 1}}, nullptr};
    for (const CostumeSaveData* document : {&plain, static_cast<const CostumeSaveData*>(&data)}) {
        const std::string text = SerialiseSaveFile(*document);
        EXPECT_EQ(text, ReferenceSaveText(*document));
    }

    CostumeSaveData empty;
    EXPECT_EQ(SerialiseSaveFile(empty), ReferenceSaveText(empty));
}

TEST(SaveText, InvalidUtf8IsRefusedLikeTheLibrary)
{
    CostumeSaveData data;
    data.dictionary = {{"bad\xff", 1}};
    std::string expected;
    try {
        ReferenceSaveText(data);
    } catch (const json::type_error& error) {
        expected = error.what();
    }
    ASSERT_FALSE(expected.empty());
    try {
        SerialiseSaveFile(data);
        ADD_FAILURE() << "no error";
    } catch (const json::type_error& error) {
        EXPECT_EQ(error.what(), expected);
    }
}

TEST(SaveText, InListOrderSameAsSavingARenamedCopy)
{
    CostumeSaveData data;
    data.saveFileVersion = 9;
    data.otherOuterMembers = {{"z", 1}};
    for (int i = 0; i < 1002; ++i)
        data.dictionary["slot " + std::to_string(i)] = {{"n", i}, {"s", "a\"b"}};
    std::vector<std::string> listed;
    for (int i = 1001; i >= 0; i -= 1)
        listed.push_back("slot " + std::to_string(i));
    std::swap(listed[3], listed[700]);

    for (const std::vector<std::string>& keys : {listed, std::vector<std::string>{"slot 5", "slot 2"},
                                                 std::vector<std::string>{}}) {
        CostumeSaveData renamed = data;
        renamed.dictionary = nullptr;
        for (std::size_t i = 0; i < keys.size(); ++i)
            renamed.dictionary[PlayerSlotName(i)] = data.dictionary[keys[i]];
        EXPECT_EQ(SerialiseSaveFileInListOrder(data, keys), ReferenceSaveText(renamed));
        EXPECT_EQ(SerialiseSaveFileInListOrder(data, keys), SerialiseSaveFile(BuildSaveData(data, keys)));
    }
    // A listed key without a record is refused as the copy refuses it.
    EXPECT_THROW(SerialiseSaveFileInListOrder(data, {"slot 1", "no such slot"}), json::out_of_range);
    EXPECT_THROW(BuildSaveData(data, {"slot 1", "no such slot"}), json::out_of_range);
}
