/*
 * Tests the helpers that edit scalar values in a JSON parameter tree. They decide which stored
 * types are editable and how each type is shown, then parse the text typed into the box back into
 * a value of the stored type. Other helpers follow a key path into the tree, and some make control
 * characters and long strings visible in labels and the value box. In the Enter cases the previous
 * text is always the shown text of the stored value, so only a text that differs from it leads to
 * a write.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/editing/ValueEditing.h"
#include "core/editing/VisibleText.h"

using nlohmann::json;

namespace {

TEST(ValueEditing, KindAndShownTextFollowTheStoredType)
{
    struct Case
    {
        json value;
        ValueKind kind;
        std::string text;
    };
    // Unsigned values, even those past 32 bits, count as Integer and show exactly. Reals keep at
    // least one decimal: 1/3 shows with 14 decimals and 1e-20 shows as 0.0. Booleans show as 1 and
    // 0.
    const Case cases[] = {
        {5, ValueKind::Integer, "5"},
        {-3, ValueKind::Integer, "-3"},
        {json(std::uint64_t{4294967295u}), ValueKind::Integer, "4294967295"},
        {json(std::numeric_limits<std::int64_t>::min()), ValueKind::Integer, "-9223372036854775808"},
        {json(std::numeric_limits<std::uint64_t>::max()), ValueKind::Integer, "18446744073709551615"},
        {0.1, ValueKind::Real, "0.1"},
        {0.5, ValueKind::Real, "0.5"},
        {2.0, ValueKind::Real, "2.0"},
        {100.0, ValueKind::Real, "100.0"},
        {-0.25, ValueKind::Real, "-0.25"},
        {1.0 / 3.0, ValueKind::Real, "0.33333333333333"},
        {1e-20, ValueKind::Real, "0.0"},
        {123456789.125, ValueKind::Real, "123456789.125"},
        {true, ValueKind::Boolean, "1"},
        {false, ValueKind::Boolean, "0"},
        {"two words", ValueKind::String, "two words"},
        {"Caf\u00e9 \u65e5\u672c \"q\"", ValueKind::String, "Caf\u00e9 \u65e5\u672c \"q\""},
        {"", ValueKind::String, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditableValueKind(c.value), c.kind) << c.value.dump();
        EXPECT_EQ(ShownValueText(c.value), c.text) << c.value.dump();
        // EditedLabel matches the shown text here because none of these strings contains a control
        // character.
        EXPECT_EQ(EditedLabel(c.value), c.text) << c.value.dump();
    }
    // Null values, objects and arrays have no editable kind, whether they are empty or not.
    for (const json& value : {json(nullptr), json::object(), json::array(), json({{"a", 1}}), json({1})})
        EXPECT_EQ(EditableValueKind(value), std::nullopt) << value.dump();
}

TEST(ValueEditing, EnterReadsTheTextByKindAndKeepsTheType)
{
    // Enter parses the new text and then checks each expected value by both content and JSON type.
    const json int32Max = 2147483647, int32Min = -2147483648LL;
    const json wideUnsigned = std::uint64_t{4294967295u}, wideSigned = std::int64_t{-4294967296LL};
    const json smallUnsigned = std::uint64_t{5};
    const json none; // Enter changes nothing
    struct Case
    {
        json stored;
        std::string text;
        json expected;
    };
    // In the 32-bit range the parser accepts leading blanks and a plus sign, but refuses trailing
    // text, blanks and decimals. 4294967295 is refused there even though the stored 5 may be
    // unsigned. Outside 32 bits, an unsigned store turns 7 and -0 into unsigned values, while a
    // negative text gives a signed one. Reals refuse a comma, hex, inf, nan and overflow such as
    // 1e999. A boolean takes a 32-bit integer, so 4294967296 is refused and -3 gives false.
    const Case cases[] = {
        // Integers stored inside 32 bits: only that range, written signed.
        {5, "007", 7},
        {5, "7x", none},
        {5, "", none},
        {5, " 12", 12},
        {5, "+12", 12},
        {5, "12 ", none},
        {5, "-", none},
        {5, "1.0", none},
        {5, "-2147483648", int32Min},
        {5, "2147483647", int32Max},
        {5, "2147483648", none},
        {5, "-2147483649", none},
        {5, "4294967295", none},
        {smallUnsigned, "6", 6},
        // Integers stored outside 32 bits: shown exactly, any 64-bit integer.
        {wideUnsigned, "4294967296", json(std::uint64_t{4294967296u})},
        {wideUnsigned, "18446744073709551615", json(std::numeric_limits<std::uint64_t>::max())},
        {wideUnsigned, "18446744073709551616", none},
        {wideUnsigned, "-9223372036854775808", json(std::numeric_limits<std::int64_t>::min())},
        {wideUnsigned, "-9223372036854775809", none},
        {wideUnsigned, "7", json(std::uint64_t{7})},
        {wideUnsigned, "-0", json(std::uint64_t{0})},
        {wideSigned, "-1", -1},
        {json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775807",
         json(std::numeric_limits<std::int64_t>::min() + 1)},
        // Reals: finite numbers with "." as the separator.
        {0.1, "2.50", 2.5},
        {0.1, "-0.25", -0.25},
        {0.1, "1e3", 1000.0},
        {0.1, ".5", 0.5},
        {0.1, "7", 7.0},
        {0.1, "2,5", none},
        {0.1, "2.5x", none},
        {0.1, "", none},
        {0.1, "inf", none},
        {0.1, "nan", none},
        {0.1, "1e999", none},
        {0.1, "0x10", none},
        // Booleans: a 32-bit integer, true above 0.
        {false, "2", true},
        {true, "0", false},
        {true, "-3", false},
        {false, "1", true},
        {true, "yes", none},
        {true, "4294967296", none},
        // Strings: any text, the empty text included.
        {"old", "two words", "two words"},
        {"old", "Caf\u00e9 \u65e5\u672c", "Caf\u00e9 \u65e5\u672c"},
        {"old", "", ""},
        {"old", "\xff\xfe", none}, // not UTF-8: could never be saved
    };
    for (const Case& c : cases) {
        // The kind is dereferenced without a check, because every stored value in the table is a
        // scalar and so has a kind.
        const ValueKind kind = *EditableValueKind(c.stored);
        const std::optional<json> entered = EnteredValue(c.stored, kind, ShownValueText(c.stored), c.text);
        // A null expectation stands for "writes nothing". No case enters a null value, so the
        // marker cannot be mistaken for a real result.
        if (c.expected.is_null()) {
            EXPECT_EQ(entered, std::nullopt) << c.stored.dump() << " <- " << c.text;
            continue;
        }
        ASSERT_TRUE(entered.has_value()) << c.stored.dump() << " <- " << c.text;
        EXPECT_EQ(*entered, c.expected) << c.stored.dump() << " <- " << c.text;
        // The library treats a signed 6 and an unsigned 6 as equal, so the JSON type is compared
        // separately.
        EXPECT_EQ(entered->type(), c.expected.type()) << c.stored.dump() << " <- " << c.text;
    }
}

TEST(ValueEditing, UnchangedTextOrAnotherKindWritesNothing)
{
    // 1e-20 shows as 0.0; Enter on that text must keep 1e-20, not round it.
    const json tiny = 1e-20;
    // The new text equals the previous text, so nothing is written and 1e-20 survives. 0.00
    // differs from the shown 0.0, so it is parsed and writes 0.0.
    EXPECT_EQ(EnteredValue(tiny, ValueKind::Real, "0.0", "0.0"), std::nullopt);
    EXPECT_EQ(EnteredValue(tiny, ValueKind::Real, "0.0", "0.00"), json(0.0));
    // 4294967295 stays itself, never the -1 of its low 32 bits.
    const json wide = std::uint64_t{4294967295u};
    EXPECT_EQ(EnteredValue(wide, ValueKind::Integer, "4294967295", "4294967295"), std::nullopt);
    EXPECT_EQ(EnteredValue(json("s"), ValueKind::String, "s", "s"), std::nullopt);
    // The kind chosen at selection must still match what is stored.
    EXPECT_EQ(EnteredValue(json(5), ValueKind::String, "5", "6"), std::nullopt);
    EXPECT_EQ(EnteredValue(json(true), ValueKind::Integer, "1", "0"), std::nullopt);
    // A container has no kind, so Enter writes to it whatever kind the caller passes.
    for (const json& container : {json::object(), json::array(), json(nullptr)})
        for (ValueKind kind : {ValueKind::Integer, ValueKind::Real, ValueKind::Boolean, ValueKind::String})
            EXPECT_EQ(EnteredValue(container, kind, "", "1"), std::nullopt) << container.dump();
}

TEST(ValueEditing, FindParameterNodeWalksKeysAndNeverAdds)
{
    json parameters = {{"a", {{"b", 3}}}, {"list", {1, {{"x", "s"}}}}, {"characterKind", 0}};
    const json before = parameters;

    // Comparing addresses shows that the result is a reference to the node inside parameters, not
    // a copy. An empty path gives back the root itself.
    EXPECT_EQ(&FindParameterNode(parameters, {"a", "b"}), &parameters["a"]["b"]);
    EXPECT_EQ(&FindParameterNode(parameters, {}), &parameters);
    // Assigning through the returned reference changes the tree. The old value is then put back so
    // that the final comparison with before still holds.
    FindParameterNode(parameters, {"a", "b"}) = 4;
    EXPECT_EQ(parameters["a"]["b"], 4);
    parameters["a"]["b"] = 3;

    try {
        // The path is walked with at() by key. A path that crosses an array therefore throws the
        // library's type_error rather than indexing into it or adding to it.
        FindParameterNode(parameters, {"list", "Array element", "x"});
        ADD_FAILURE() << "a path through an array must throw";
    } catch (const json::type_error& error) {
        EXPECT_STREQ(error.what(), "[json.exception.type_error.304] cannot use at() with array");
    }
    // A missing key throws out_of_range instead of being created as operator[] would. Going past a
    // number throws type_error, and the const overload behaves the same way.
    EXPECT_THROW(FindParameterNode(parameters, {"missing"}), json::out_of_range);
    EXPECT_THROW(FindParameterNode(parameters, {"a", "b", "c"}), json::type_error);
    EXPECT_THROW(FindParameterNode(std::as_const(parameters), {"a", "nope"}), json::out_of_range);
    // None of the failed lookups added a key to the tree.
    EXPECT_EQ(parameters, before);
}

} // namespace

// Newline becomes \n. Every other control byte, DEL included, becomes \x with two uppercase hex
// digits. Multi-byte UTF-8 text passes through unchanged.
TEST(ValueEditing, LabelsMakeControlCharactersVisible)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"two\nlines", "two\\nlines"},
        {"tab\t", "tab\\x09"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7F", "del\\x7F"},
        {"\r\n", "\\x0D\\n"},
        {"Caf\xC3\xA9 \xE6\x97\xA5", "Caf\xC3\xA9 \xE6\x97\xA5"},
    };
    for (const auto& [text, label] : cases) {
        EXPECT_EQ(VisibleText(text), label) << text;
        EXPECT_EQ(EditedLabel(json(text)), label) << text;
    }
    // Cut after the limit on a character boundary, with an ellipsis.
    std::string manyBreaks;
    for (int i = 0; i < 500; ++i)
        manyBreaks += "\\n";
    // Each newline grows to two characters. With the default limit, 5000 newlines come back as 500
    // escapes followed by the ellipsis.
    EXPECT_EQ(VisibleText(std::string(5000, '\n')), manyBreaks + "\xE2\x80\xA6");
    // With a limit of 3, the two-character text comes back whole. The three-character text is cut
    // to its first two characters plus the ellipsis, and neither result splits a two-byte
    // sequence.
    EXPECT_EQ(VisibleText("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(VisibleText("\xC3\xA9\xC3\xA9\xC3\xA9", 3), "\xC3\xA9\xC3\xA9\xE2\x80\xA6");
}

TEST(ValueEditing, TooLongStringsAreShownCutWithTheirSize)
{
    // Up to the box's limit in characters (not bytes) a value is edited as before.
    const std::string twoByte = "\xC3\xA9";
    std::string fullBox;
    // This fills the box to its limit with two-byte characters, which makes the text twice that
    // many bytes long. It must still be editable, which shows that the limit counts characters
    // rather than bytes.
    for (std::size_t i = 0; i < kMaxValueBoxCharacters; ++i)
        fullBox += twoByte;
    // 65535 single-byte characters stay editable, while the 65536 below are cut. Together these
    // pin the box limit at exactly that boundary.
    const json editable[] = {json(7), json(0.5), json(true), json("line\nbreak"), json(std::string(65535, 'x')),
                             json(fullBox)};
    for (const json& value : editable) {
        const ValueBoxText box = ValueBoxContent(value);
        EXPECT_TRUE(box.editable) << value.dump().substr(0, 40);
        EXPECT_EQ(box.text, ShownValueText(value));
    }

    // One character more: cut, with the size in bytes and the reason.
    const struct
    {
        std::string value;
        std::string start;
    } cut[] = {
        {std::string(65536, 'x'), std::string(kCutValueBytes, 'x')},
        {fullBox + "!", fullBox.substr(0, kCutValueBytes)},
        {std::string(100000, '\n'), [] {
             std::string breaks;
             for (std::size_t i = 0; i < kCutValueBytes / 2; ++i)
                 breaks += "\\n";
             return breaks;
         }()},
    };
    for (const auto& c : cut) {
        const ValueBoxText box = ValueBoxContent(json(c.value));
        EXPECT_FALSE(box.editable);
        const std::string tail = "\xE2\x80\xA6 (" + GroupedNumber(c.value.size()) + " bytes: too long to edit in this box)";
        EXPECT_EQ(box.text, c.start + tail);
    }
    // Only the part after the first kCutValueBytes bytes is compared. This checks that an
    // eight-digit byte count is grouped with commas.
    EXPECT_EQ(ValueBoxContent(json(std::string(52428800, 'a'))).text.substr(kCutValueBytes),
              "\xE2\x80\xA6 (52,428,800 bytes: too long to edit in this box)");
    EXPECT_EQ(GroupedNumber(0), "0");
    EXPECT_EQ(GroupedNumber(999), "999");
    EXPECT_EQ(GroupedNumber(1000), "1,000");
    EXPECT_EQ(GroupedNumber(123456789), "123,456,789");
}

// Every case checks ValueItemLabel against VisibleText of the full JSON dump. So a long string is
// quoted and escaped first and cut afterwards, never the other way round.
TEST(ValueEditing, ValueItemLabelsOfLongStringsMatchTheWholeText)
{
    std::string mixed;
    for (int i = 0; i < 3000; ++i)
        mixed += i % 3 == 0 ? "\xE6\x97\xA5" : i % 3 == 1 ? "\"" : "\t";
    const json values[] = {json(12), json(-0.25), json(nullptr), json(false), json("short\n"),
                           json(std::string(kMessageLength - 2, 'y')), json(std::string(kMessageLength, 'y')),
                           json(std::string(kMessageLength + 1, 'y')), json(std::string(5000000, 'z')), json(mixed)};
    for (const json& value : values)
        EXPECT_EQ(ValueItemLabel(value), VisibleText(value.dump())) << value.dump().substr(0, 40);
}
