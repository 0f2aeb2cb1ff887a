// Costume codes: what goes in comes out, and a code hurt on the way is
// refused with its reason.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/code/CodeAlphabet.h"
#include "core/code/CostumeCode.h"
#include "core/picture/Base64.h"
#include "core/picture/PngHeader.h"
#include "core/picture/PlaceholderThumbnail.h"
#include "core/savefile/LoadCostumeSave.h"
#include "core/savefile/ThumbnailText.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

// Two records with their own quadrant thumbnails. The first has non-ASCII text, a fraction and an
// extra top-level key, so a round trip must keep fields the code does not name.
std::vector<json> SomeRecords()
{
    const std::string red = QuadrantPngBase64(20, 32, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                              {255, 255, 255, 255});
    const std::string grey = QuadrantPngBase64(20, 32, {9, 9, 9, 255}, {99, 99, 99, 255}, {9, 9, 9, 255},
                                               {99, 99, 99, 255});
    json first = CostumeRecord({{"characterKind", 2}, {"displayName", "Élodie"}, {"size", 1.25}}, true, red);
    first["somethingElse"] = {1, 2, 3};
    json second = CostumeRecord({{"characterKind", 0}, {"hair", {{"style", 4}}}}, false, grey);
    return {first, second};
}

// Reads a code that must be accepted, and fails the test with the reason otherwise.
std::vector<json> ReadOrFail(const std::string& code)
{
    std::vector<json> records;
    std::string why;
    EXPECT_TRUE(ReadCostumeCode(code, records, why)) << why;
    return records;
}

// The output is filled with a sentinel first, so a refused read is shown to leave it unchanged.
// Returns the reason for matching.
std::string Refusal(const std::string& text)
{
    std::vector<json> records{json("untouched")};
    std::string why;
    EXPECT_FALSE(ReadCostumeCode(text, records, why)) << text.substr(0, 80);
    EXPECT_EQ(records, std::vector<json>{json("untouched")});
    return why;
}

} // namespace

TEST(CodeAlphabet, EveryLengthDecodesToWhatWasEncoded)
{
    std::string bytes;
    // Covers byte counts 0 to 39. Each added byte is 0xFF less 7 per step (0xFF, 0xF8, 0xF1, ...),
    // wrapping as a char.
    for (int length = 0; length < 40; ++length) {
        const std::string text = EncodeCodeAlphabet(bytes);
        // The encoded length must be what CodeCharactersFor predicts for that byte count.
        EXPECT_EQ(text.size(), CodeCharactersFor(bytes.size()));
        for (const char c : text)
            EXPECT_TRUE(IsCodeCharacter(c));
        EXPECT_EQ(DecodeCodeAlphabet(text), bytes);
        bytes.push_back(static_cast<char>(0xFF - length * 7));
    }
    // A count of characters no block has, and a block too large for its bytes.
    EXPECT_FALSE(DecodeCodeAlphabet("1"));
    EXPECT_FALSE(DecodeCodeAlphabet("zz"));
    EXPECT_FALSE(DecodeCodeAlphabet("zzzzzzzzzzz"));
    EXPECT_FALSE(DecodeCodeAlphabet("0O"));
}

TEST(CostumeCode, OneAndSeveralCostumesComeBackWithTheirPictures)
{
    const std::vector<json> records = SomeRecords();
    // Codes of the first record alone, then of both.
    for (std::size_t count = 1; count <= records.size(); ++count) {
        const std::vector<json> given(records.begin(), records.begin() + count);
        const std::string code = MakeCostumeCode(given, /*withPicture=*/true);
        // rfind at position 0 tests only for the prefix "VCC1-". The five characters after it are
        // the ones checked against the code alphabet.
        EXPECT_EQ(code.rfind("VCC1-", 0), 0u);
        for (const char c : code.substr(5))
            EXPECT_TRUE(IsCodeCharacter(c)) << c;
        EXPECT_EQ(ReadOrFail(code), given);
    }
}

TEST(CostumeCode, WithoutPictureTheSlotGetsThePlaceholder)
{
    const std::vector<json> records = SomeRecords();
    const std::string code = MakeCostumeCode(records, /*withPicture=*/false);
    // Leaving the pictures out must give a shorter code.
    EXPECT_LT(code.size(), MakeCostumeCode(records, true).size());
    const std::vector<json> read = ReadOrFail(code);
    ASSERT_EQ(read.size(), records.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_TRUE(IsPlaceholderThumbnail(read[i].at("base64ThumbnailImage").get<std::string>()));
        json expected = records[i];
        // Without the picture, a record reads back equal to the original except that its thumbnail
        // is the placeholder text.
        expected["base64ThumbnailImage"] = PlaceholderThumbnailText();
        EXPECT_EQ(read[i], expected);
    }
    // The placeholder is a picture of its own size, and nothing else counts as it.
    const std::optional<std::string> png = DecodeBase64(PlaceholderThumbnailText());
    ASSERT_TRUE(png);
    // Reads width and height from the decoded PNG bytes.
    const auto size = ReadPngSize(reinterpret_cast<const std::uint8_t*>(png->data()), png->size());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, kPlaceholderWidth);
    EXPECT_EQ(size->height, kPlaceholderHeight);
    EXPECT_FALSE(IsPlaceholderThumbnail(records[0].at("base64ThumbnailImage").get<std::string>()));
}

TEST(CostumeCode, RecordsOfALoadedFileCarryTheirThumbnails)
{
    // Thumbnails long enough to be kept as places in the loaded text.
    const std::string big = QuadrantPngBase64(300, 300, {1, 2, 3, 255}, {200, 2, 3, 255}, {1, 200, 3, 255},
                                              {1, 2, 200, 255});
    TempDir dir;
    // The record's thumbnail is the PNG's Base64 followed by 20000 'A' characters.
    const json dictionary = {{"Player000", CostumeRecord({{"characterKind", 1}}, true, big + std::string(20000, 'A'))}};
    const auto path = dir.Write("costume.sav", SaveFileText(InnerDocument(dictionary)));
    std::string why;
    const auto save = LoadCostumeSave(path, why);
    ASSERT_TRUE(save) << why;
    // This overload takes the loaded save data and slot keys rather than records. The record read
    // back must equal the dictionary entry, long thumbnail included.
    const std::vector<json> read = ReadOrFail(MakeCostumeCode(save->data, {"Player000"}, true));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], dictionary.at("Player000"));
}

TEST(CostumeCode, DemoCostumesMakeShortCodesWithoutTheirPictures)
{
    std::string why;
    // DEMO_SAVE is supplied by the build as the demo file's path.
    const auto save = LoadCostumeSave(DEMO_SAVE, why);
    ASSERT_TRUE(save) << why;
    for (const std::string& key : save->slotNames) {
        const std::string without = MakeCostumeCode(save->data, {key}, false);
        const std::string with = MakeCostumeCode(save->data, {key}, true);
        // Prints each slot's code lengths with and without the picture for a reader of the test
        // log.
        std::cout << key << ": " << without.size() << " characters without the picture, " << with.size()
                  << " with it\n";
        EXPECT_LE(without.size(), 600u) << key;
        json record = save->data.dictionary.at(key);
        // The code with the picture reads back as the record after DetachThumbnail has been
        // applied to it.
        DetachThumbnail(save->data, record);
        EXPECT_EQ(ReadOrFail(with), std::vector<json>{record}) << key;
    }
}

TEST(CostumeCode, ReadsThroughWhatChatAndMailDoToIt)
{
    const std::vector<json> records = SomeRecords();
    const std::string code = MakeCostumeCode(records, false);
    std::string wrapped, quoted, invisible;
    // Breaks the code into 40-character pieces, each ended by CRLF, preceded by a quote marker, or
    // followed by a zero-width character.
    for (std::size_t i = 0; i < code.size(); i += 40) {
        wrapped += code.substr(i, 40) + "\r\n";
        quoted += "> " + code.substr(i, 40) + "\n";
        invisible += code.substr(i, 40) + "\xE2\x80\x8B"; // zero-width space
    }
    // Each variant must still yield both records, including a code inside prose, inside backticks
    // and after a leading two-byte sequence.
    for (const std::string& text : {wrapped, quoted, invisible, "Here is mine: " + code + " - enjoy!",
                                    "`" + code + "`", "\xC2\xA0" + code + "\n"})
        EXPECT_EQ(ReadOrFail(text).size(), records.size()) << text;
}

TEST(CostumeCode, MangledCodesAreRefusedWithTheirReason)
{
    const std::string code = MakeCostumeCode(SomeRecords(), false);
    const std::size_t middle = code.size() / 2;
    std::string changed = code;
    // Swaps one middle character for another alphabet character, so only the checksum can catch
    // it.
    changed[middle] = changed[middle] == 'a' ? 'b' : 'a';
    std::string foreign = code;
    // '_' is outside the code alphabet, and the reason quotes it.
    foreign[middle] = '_';
    std::string firstBlock = code;
    // Index 6 is the second character after the five-character prefix.
    firstBlock[6] = firstBlock[6] == 'z' ? 'y' : 'z';

    const struct
    {
        std::string text;
        std::string reason;
    } cases[] = {
        {code.substr(0, code.size() - 3), "cut short"},
        {code.substr(0, 12), "cut short"},
        {code.substr(0, middle) + "\n\n(sent)", "holds \"(\""},
        {changed, "checksum does not match"},
        {foreign, "holds \"_\""},
        // Its length may then read as longer or shorter: refused either way.
        {firstBlock, "costume code"},
        {"VCC2-" + code.substr(5), "version 2"},
        {"VCC17-" + code.substr(5), "version 17"},
        {"vcc1-" + code.substr(5), "holds no costume code"},
        {"", "holds no costume code"},
        {"VCC1-", "cut short"},
        {std::string(kMaxCostumeCodeTextBytes + 1, ' '), "too long"},
    };
    for (const auto& mangled : cases)
        EXPECT_NE(Refusal(mangled.text).find(mangled.reason), std::string::npos)
            << mangled.reason << " for " << mangled.text.substr(0, 80);
}

// MakeCostumeCode encodes these records as they are, so the checks happen when the code is read
// back.
TEST(CostumeCode, SoundCodesOfBadRecordsAreRefused)
{
    const struct
    {
        json records;
        std::string reason;
    } cases[] = {
        {json::array({42}), "is not a costume record"},
        {json::array({{{"base64ThumbnailImage", 7}}}), "is not a text"},
        {json::array({{{"costumeParameter", "x"}}}), "are not an object"},
    };
    for (const auto& bad : cases) {
        std::vector<json> records(bad.records.begin(), bad.records.end());
        EXPECT_NE(Refusal(MakeCostumeCode(records, true)).find(bad.reason), std::string::npos) << bad.reason;
    }
    // Deeper than any parameters may be.
    json deep = json::array();
    // Wraps an empty array 600 levels deep under costumeParameter.x.
    for (int i = 0; i < 600; ++i)
        deep = json::array({deep});
    EXPECT_NE(Refusal(MakeCostumeCode({json{{"costumeParameter", {{"x", deep}}}}}, true)).find("nested deeper"),
              std::string::npos);
}
