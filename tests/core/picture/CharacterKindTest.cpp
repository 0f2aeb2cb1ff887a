/*
 * Checks the characterKind rule on records held as nlohmann JSON. NormaliseCharacterKind sets
 * costumeParameter.characterKind to 0 when it is null, an empty object or an empty array, and
 * creates missing members through operator[] on the way. PrepareShownRecord applies the same rule
 * together with the allowR15Mode and thumbnail defaults, and returns the flag.
 * CheckCharacterKindRule must throw the same error text as the rule while changing nothing. A
 * record that is refused must stay exactly as it was.
 */
#include <gtest/gtest.h>

#include "core/picture/CharacterKind.h"

using nlohmann::json;

TEST(CharacterKind, EmptyValuesBecomeZeroOthersStay)
{
    // Only null and empty containers count as empty. An empty string, false and 0 keep their value
    // and type, and a non-empty array or object is kept whole.
    const std::pair<json, json> cases[] = {
        {nullptr, 0},         {json::object(), 0}, {json::array(), 0}, {5, 5},
        {"", ""},             {false, false},      {0, 0},             {json::array({1}), json::array({1})},
        {{{"a", 1}}, {{"a", 1}}},
    };
    for (const auto& [before, after] : cases) {
        // hair is a neighbouring member that must survive untouched.
        json record = {{"costumeParameter", {{"characterKind", before}, {"hair", 3}}}};
        NormaliseCharacterKind(record);
        EXPECT_EQ(record["costumeParameter"]["characterKind"], after) << before.dump();
        // A numeric result must be an integer, so a zero written as a floating value fails here
        // even though it compares equal to 0.
        EXPECT_TRUE(record["costumeParameter"]["characterKind"].is_number_integer() || !after.is_number())
            << before.dump();
        EXPECT_EQ(record["costumeParameter"]["hair"], 3);
    }
}

TEST(CharacterKind, MissingMembersAreAddedThroughKeyedAccess)
{
    // A missing characterKind is added as 0 inside the existing object.
    json missingKind = {{"costumeParameter", json::object()}};
    NormaliseCharacterKind(missingKind);
    EXPECT_EQ(missingKind, json({{"costumeParameter", {{"characterKind", 0}}}}));

    // A null costumeParameter becomes an object holding only characterKind, and allowR15Mode is
    // left as it was.
    json nullParameters = {{"costumeParameter", nullptr}, {"allowR15Mode", true}};
    NormaliseCharacterKind(nullParameters);
    EXPECT_EQ(nullParameters["costumeParameter"], json({{"characterKind", 0}}));

    // Even a null record is turned into an object here, unlike PrepareShownRecord, which refuses a
    // null record.
    json nullRecord = nullptr;
    NormaliseCharacterKind(nullRecord);
    EXPECT_EQ(nullRecord, json({{"costumeParameter", {{"characterKind", 0}}}}));
}

TEST(CharacterKind, ParametersThatAreNotAnObjectThrowAndStay)
{
    // operator[] with a string key throws json::type_error on arrays, numbers and strings, and the
    // parameters must not be replaced before it throws.
    for (const json& parameters : {json::array({1}), json(3), json("text")}) {
        json record = {{"costumeParameter", parameters}};
        EXPECT_THROW(NormaliseCharacterKind(record), json::type_error) << parameters.dump();
        EXPECT_EQ(record["costumeParameter"], parameters);
    }
    json notAnObject = "record";
    EXPECT_THROW(NormaliseCharacterKind(notAnObject), json::type_error);
}

TEST(CharacterKind, RecordThatCannotBeShownIsLeftExactlyAsItWas)
{
    struct Case
    {
        json record;
        const char* error;
    };
    // Each expected error is a fragment of the library's message. The allowR15Mode read must yield
    // a boolean, and non-object parameters or records give the message that names their type. The
    // first case shows the flag is checked even when characterKind would need filling, and the
    // record still may not change.
    const Case cases[] = {
        {{{"costumeParameter", {{"characterKind", nullptr}}}}, "type must be boolean, but is null"},
        {{{"costumeParameter", json::object()}, {"allowR15Mode", 1}}, "type must be boolean, but is number"},
        {{{"allowR15Mode", nullptr}}, "type must be boolean, but is null"},
        {{{"costumeParameter", json::array({1})}, {"allowR15Mode", true}}, "with array"},
        {{{"costumeParameter", "text"}, {"allowR15Mode", true}}, "with string"},
        {"not a record", "with string"},
        {json(nullptr), "with null"},
        {json::array({true}), "with array"},
    };
    for (const Case& c : cases) {
        json record = c.record;
        try {
            PrepareShownRecord(record);
            ADD_FAILURE() << "no error for " << c.record.dump();
        } catch (const json::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
        // Dumps are compared because JSON equality treats 0 and 0.0 as equal, so this also catches
        // a value rewritten with another numeric type.
        EXPECT_EQ(record.dump(), c.record.dump());
    }
}

TEST(CharacterKind, ShowableRecordGetsItsDefaults)
{
    // A missing base64ThumbnailImage is added as null, and an existing one is kept even when it is
    // a number. A missing or null costumeParameter becomes an object with characterKind 0, and
    // unrelated members such as x stay.
    const std::pair<json, json> cases[] = {
        {{{"allowR15Mode", true}, {"costumeParameter", json::object()}},
         {{"allowR15Mode", true}, {"base64ThumbnailImage", nullptr}, {"costumeParameter", {{"characterKind", 0}}}}},
        {{{"allowR15Mode", false}},
         {{"allowR15Mode", false}, {"base64ThumbnailImage", nullptr}, {"costumeParameter", {{"characterKind", 0}}}}},
        {{{"allowR15Mode", false}, {"costumeParameter", nullptr}, {"base64ThumbnailImage", 3}, {"x", 1}},
         {{"allowR15Mode", false},
          {"base64ThumbnailImage", 3},
          {"costumeParameter", {{"characterKind", 0}}},
          {"x", 1}}},
        {{{"allowR15Mode", true}, {"costumeParameter", {{"characterKind", 5}}}, {"base64ThumbnailImage", "QUJD"}},
         {{"allowR15Mode", true}, {"costumeParameter", {{"characterKind", 5}}}, {"base64ThumbnailImage", "QUJD"}}},
    };
    for (const auto& [before, after] : cases) {
        json record = before;
        // The return value is the record's allowR15Mode.
        EXPECT_EQ(PrepareShownRecord(record), before["allowR15Mode"].get<bool>());
        EXPECT_EQ(record, after) << before.dump();
        json again = record; // showing twice changes nothing more
        PrepareShownRecord(again);
        EXPECT_EQ(again, record);
    }
}

TEST(CharacterKind, CheckThrowsLikeTheRuleAndChangesNothing)
{
    // Strings, numbers, arrays and null records, plus records whose parameters are null, not
    // objects, or hold a kind to fill or to keep.
    const json records[] = {
        "record",
        5,
        json::array({1}),
        nullptr,
        json::object(),
        {{"costumeParameter", nullptr}},
        {{"costumeParameter", json::array({1})}},
        {{"costumeParameter", "text"}},
        {{"costumeParameter", {{"characterKind", nullptr}}}, {"base64ThumbnailImage", "abc"}},
        {{"costumeParameter", {{"characterKind", {{"x", 1}}}}}},
    };
    for (const json& original : records) {
        std::string ruleError;
        json normalised = original;
        try {
            NormaliseCharacterKind(normalised);
        } catch (const json::exception& error) {
            ruleError = error.what();
        }
        std::string checkError;
        const json kept = original;
        try {
            CheckCharacterKindRule(kept);
        } catch (const json::exception& error) {
            checkError = error.what();
        }
        // An empty string on both sides means neither threw, as for the null record and the empty
        // object, which the rule fills without error.
        EXPECT_EQ(checkError, ruleError) << original.dump();
        EXPECT_EQ(kept, original);
    }
}
