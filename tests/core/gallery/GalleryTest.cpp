#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/gallery/GalleryPicture.h"
#include "core/gallery/SlotFilter.h"
#include "core/gallery/ThumbnailCache.h"
#include "core/picture/Base64.h"

#include <lodepng.h>
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

std::string Pixel(const GalleryPicture& picture, unsigned x, unsigned y)
{
    return PixelText(picture.rgb, picture.width, 3, x, y);
}

// ---- Pictures ----

TEST(GalleryPicture, StretchesAnyShapeToTheCellWithEachQuadrantInPlace)
{
    // Down (200 x 320), up (8 x 8, square: stretched, not letter-boxed) and
    // odd sizes that do not divide evenly.
    for (const auto& [width, height] : std::vector<std::pair<unsigned, unsigned>>{{200, 320}, {8, 8}, {186, 186}, {333, 97}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const GalleryPicture picture = MakeGalleryPicture(QuadrantPngBase64(width, height, kRed, kGreen, kBlue, kWhite));
        ASSERT_TRUE(picture.IsOk());
        ASSERT_EQ(picture.width, kGalleryPictureWidth);
        ASSERT_EQ(picture.height, kGalleryPictureHeight);
        ASSERT_EQ(picture.rgb.size(), 100u * 160 * 3);
        EXPECT_EQ(Pixel(picture, 0, 0), "255,0,0");
        EXPECT_EQ(Pixel(picture, 99, 0), "0,255,0");
        EXPECT_EQ(Pixel(picture, 0, 159), "0,0,255");
        EXPECT_EQ(Pixel(picture, 99, 159), "255,255,255");
        EXPECT_EQ(Pixel(picture, 25, 40), "255,0,0");
        EXPECT_EQ(Pixel(picture, 75, 120), "255,255,255");
    }
}

TEST(GalleryPicture, AveragesTheCoveredPixelsAsTheyLookOverBlack)
{
    // Two pixels into one: opaque white and transparent white (black on the
    // panel) give mid grey; a half-transparent red gives half red.
    const std::uint8_t pair[] = {255, 255, 255, 255, 255, 255, 255, 0};
    EXPECT_EQ(Pixel(ScaleOverBlack(pair, 2, 1, 1, 1), 0, 0), "128,128,128");
    const std::uint8_t halfRed[] = {255, 0, 0, 128};
    EXPECT_EQ(Pixel(ScaleOverBlack(halfRed, 1, 1, 1, 1), 0, 0), "128,0,0");
    // Four pixels into two: each output pixel its own half.
    const std::uint8_t four[] = {10, 20, 30, 255, 30, 40, 50, 255, 200, 0, 0, 255, 0, 0, 100, 255};
    const GalleryPicture halves = ScaleOverBlack(four, 4, 1, 2, 1);
    EXPECT_EQ(Pixel(halves, 0, 0), "20,30,40");
    EXPECT_EQ(Pixel(halves, 1, 0), "100,0,50");
    EXPECT_FALSE(ScaleOverBlack(four, 0, 1, 2, 1).IsOk());
    EXPECT_FALSE(ScaleOverBlack(nullptr, 4, 1, 2, 1).IsOk());
}

TEST(GalleryPicture, WhatCannotBeDecodedGivesNoPixelsAndNoThrow)
{
    const auto [good, badCrc, badHeaderCrc] = DamagedQuadrantPngs(kRed, kGreen, kBlue, kWhite);
    const std::string goodText = Base64Text(good);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not base64", "not base64"},
        {"line break", goodText.substr(0, 8) + "\n" + goodText.substr(8)},
        {"url-safe", "ab-d" + goodText},
        {"not a PNG", Base64Text("GIF89a")},
        {"cut short", Base64Text(good.substr(0, good.size() / 2))},
        {"damaged data", Base64Text(badCrc)},
        {"damaged header CRC", Base64Text(badHeaderCrc)},
        {"no end chunk", Base64Text(good.substr(0, good.size() - 12))},
        {"wider than the bound", Base64Text(BlankPng(4097, 1))},
        {"taller than the bound", Base64Text(BlankPng(1, 4097))},
        {"no pixels", Base64Text(BlankPng(0, 0))},
        {"a header of 26000 x 26000", Base64Text(BlankPng(26000, 26000))},
        {"data that inflates past its size", Base64Text(PngFromChunks({IhdrChunk(2, 2), PngChunk("IDAT", ZlibOfZeros(1 << 20)), PngChunk("IEND", "")}))},
    };
    for (const auto& [name, text] : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(MakeGalleryPicture(text).IsOk()) << name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << name;
    }
    // A damaged ancillary chunk is skipped.
    EXPECT_TRUE(MakeGalleryPicture(Base64Text(PngWithChunksAtEnd({PngChunk("tEXt", std::string("k\0v", 3), true)}))).IsOk());
    // The largest picture the bound allows is still shown.
    EXPECT_TRUE(MakeGalleryPicture(Base64Text(BlankPng(4096, 8))).IsOk());
}

// A thumbnail whose header declares more than one cell may cost, or whose
// text is too long, is refused before it is decoded, however small its file.
TEST(GalleryPicture, OneCellCostsNoMoreThanItsBoundWhateverTheFileDeclares)
{
    const std::string rgbaBomb = PngFromChunks(
        {IhdrChunk(4096, 4096), PngChunk("IDAT", ZlibOfZeros(std::uint64_t{4096} * (1 + 4096 * 4))), PngChunk("IEND", "")});
    const std::string padded = PngWithChunksAtEnd({PngChunk("tEXt", "k" + std::string(1, '\0') + std::string(kGalleryMaxThumbnailText, 'v'))});
    const std::pair<const char*, std::string> refused[] = {
        {"1-bit, 4096 x 4096", BlankPng(4096, 4096)},
        {"RGBA, 4096 x 4096", rgbaBomb},
        {"one pixel over", BlankPng(512, 513)},
        {"a long line", BlankPng(4096, 65)},
        {"a text too long", padded},
    };
    for (const auto& [name, png] : refused) {
        ASSERT_LT(png.size(), 10u * 1024 * 1024) << name;
        const std::string text = Base64Text(png);
        EXPECT_FALSE(GalleryPictureCost(text)) << name;
        EXPECT_FALSE(MakeGalleryPicture(text).IsOk()) << name;
    }
    // Those within the bound are decoded, and cost what they declare.
    const std::pair<std::string, std::uint64_t> allowed[] = {
        {BlankPng(512, 512), 512u * 512},
        {BlankPng(4096, 64), 4096u * 64},
        {QuadrantPng(186, 186, kRed, kGreen, kBlue, kWhite), 186u * 186},
        {PngWithChunksAtEnd({PngChunk("tEXt", "k" + std::string(1, '\0') + std::string(1 << 20, 'v'))}), 2u * 2},
    };
    for (const auto& [png, pixels] : allowed) {
        const std::string text = Base64Text(png);
        EXPECT_EQ(GalleryPictureCost(text), std::optional<std::uint64_t>(pixels));
        EXPECT_TRUE(MakeGalleryPicture(text).IsOk()) << pixels;
    }
    EXPECT_FALSE(GalleryPictureCost(""));
    EXPECT_FALSE(GalleryPictureCost("iVBORw0KGgo")); // the signature alone
}

TEST(GalleryPicture, APaintDecodesWithinItsBudgetAndAlwaysMakesProgress)
{
    GalleryPaintBudget budget(3 * kGalleryMaxPicturePixels, std::chrono::hours(1));
    int taken = 0;
    while (taken < 10 && budget.Take(kGalleryMaxPicturePixels))
        ++taken;
    EXPECT_EQ(taken, 3);
    EXPECT_FALSE(budget.Take(1));

    // The first picture goes even when it alone is over the budget...
    GalleryPaintBudget small(10, std::chrono::hours(1));
    EXPECT_TRUE(small.Take(1000));
    EXPECT_FALSE(small.Take(1));
    // ...or the time is up; after it, nothing more.
    GalleryPaintBudget late(kGalleryPaintPixels, std::chrono::milliseconds(0));
    EXPECT_TRUE(late.Take(1));
    EXPECT_FALSE(late.Take(1));
}

// Every pixel format and both layouts the PNG rules allow: the inflated size
// is worked out from the header for each.
TEST(GalleryPicture, DecodesEveryFormatInterlacedOrNot)
{
    struct Format
    {
        LodePNGColorType type;
        std::vector<unsigned> depths;
    };
    const Format formats[] = {{LCT_GREY, {1, 2, 4, 8, 16}}, {LCT_RGB, {8, 16}}, {LCT_PALETTE, {1, 2, 4, 8}},
                              {LCT_GREY_ALPHA, {8, 16}}, {LCT_RGBA, {8, 16}}};
    // A white picture with a black left half, 13 x 9 so no pass is even.
    const unsigned width = 13, height = 9;
    std::vector<unsigned char> pixels(width * height * 4, 255);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width / 2; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(y * width + x) * 4 + c] = 0;
    for (const Format& format : formats) {
        for (unsigned depth : format.depths) {
            for (unsigned interlace : {0u, 1u}) {
                SCOPED_TRACE(std::to_string(format.type) + "/" + std::to_string(depth) + "/" + std::to_string(interlace));
                lodepng::State state;
                state.encoder.auto_convert = 0;
                state.info_png.interlace_method = interlace;
                state.info_png.color.colortype = format.type;
                state.info_png.color.bitdepth = depth;
                if (format.type == LCT_PALETTE) {
                    lodepng_palette_add(&state.info_png.color, 0, 0, 0, 255);
                    lodepng_palette_add(&state.info_png.color, 255, 255, 255, 255);
                    lodepng_palette_add(&state.info_raw, 0, 0, 0, 255);
                    lodepng_palette_add(&state.info_raw, 255, 255, 255, 255);
                }
                std::vector<unsigned char> png;
                ASSERT_EQ(lodepng::encode(png, pixels, width, height, state), 0u);
                const GalleryPicture picture = MakeGalleryPicture(Base64Text(std::string(png.begin(), png.end())));
                ASSERT_TRUE(picture.IsOk());
                EXPECT_EQ(Pixel(picture, 10, 80), "0,0,0");
                EXPECT_EQ(Pixel(picture, 90, 80), "255,255,255");
            }
        }
    }
}

TEST(GalleryPicture, FingerprintTellsChangedTextsApart)
{
    const std::string a = QuadrantPngBase64(8, 8, kRed, kGreen, kBlue, kWhite);
    const std::string b = QuadrantPngBase64(8, 8, kRed, kGreen, kBlue, kRed);
    EXPECT_EQ(ThumbnailFingerprint(a), ThumbnailFingerprint(std::string(a)));
    EXPECT_NE(ThumbnailFingerprint(a), ThumbnailFingerprint(b));
    EXPECT_NE(ThumbnailFingerprint(""), ThumbnailFingerprint(std::string(1, '\0')));
}

// ---- The cache ----

GalleryPicture PictureOf(std::uint8_t value, std::size_t bytes = 1000)
{
    GalleryPicture picture;
    picture.width = 1;
    picture.height = 1;
    picture.rgb.assign(bytes, value);
    return picture;
}

TEST(ThumbnailCache, KeepsTheMostRecentlyUsedWithinItsBytes)
{
    ThumbnailCache cache(4000); // room for three pictures of 1000 bytes with their keys
    cache.Insert("a", 1, PictureOf(1));
    cache.Insert("b", 2, PictureOf(2));
    cache.Insert("c", 3, PictureOf(3));
    ASSERT_EQ(cache.Count(), 3u);
    ASSERT_NE(cache.Find("a", 1), nullptr); // "a" used: "b" is now the oldest
    cache.Insert("d", 4, PictureOf(4));
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_LE(cache.Bytes(), cache.MaxBytes());
    EXPECT_EQ(cache.Find("b", 2), nullptr);
    ASSERT_NE(cache.Find("a", 1), nullptr);
    EXPECT_EQ(cache.Find("a", 1)->rgb[0], 1);
    EXPECT_NE(cache.Find("c", 3), nullptr);
    EXPECT_NE(cache.Find("d", 4), nullptr);

    // Another text behind the same slot misses; inserting it replaces the old.
    EXPECT_EQ(cache.Find("a", 9), nullptr);
    cache.Insert("a", 9, PictureOf(7));
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Find("a", 1), nullptr);
    EXPECT_EQ(cache.Find("a", 9)->rgb[0], 7);

    // A failed picture is kept too, and a picture alone over the budget stays.
    cache.Insert("broken", 5, GalleryPicture());
    ASSERT_NE(cache.Find("broken", 5), nullptr);
    EXPECT_FALSE(cache.Find("broken", 5)->IsOk());
    const GalleryPicture& huge = cache.Insert("huge", 6, PictureOf(8, 10000));
    EXPECT_EQ(huge.rgb.size(), 10000u);
    EXPECT_EQ(cache.Count(), 1u);

    cache.Insert("x", 1, PictureOf(1));
    cache.Insert("y", 1, PictureOf(1));
    cache.Retain({"y", "z"});
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_NE(cache.Find("y", 1), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
}

TEST(ThumbnailCache, AFullWardrobeScrolledEndToEndStaysWithinTheDefaultBudget)
{
    ThumbnailCache cache;
    EXPECT_LE(cache.MaxBytes(), 64u * 1024 * 1024);
    const GalleryPicture cell = MakeGalleryPicture(QuadrantPngBase64(8, 8, kRed, kGreen, kBlue, kWhite));
    for (int i = 0; i < 999; ++i) {
        cache.Insert("Player" + std::to_string(i), 1, cell);
        ASSERT_LE(cache.Bytes(), cache.MaxBytes()) << i;
    }
    // Many screens of cells stay, the latest ones.
    EXPECT_GE(cache.Count(), 300u);
    EXPECT_NE(cache.Find("Player998", 1), nullptr);
    EXPECT_EQ(cache.Find("Player0", 1), nullptr);
}

// ---- The filter ----

TEST(SlotFilter, SearchTextHoldsNameKeysAndValuesFoldedOnePerLine)
{
    const json record = CostumeRecord({{"characterKind", 2},
                                       {"Hat", {{"Colour", "DarkRed"}, {"size", 1.5}}},
                                       {"tags", {"Brim", true, nullptr, false}},
                                       {"numbers", {-7, 18446744073709551615ull, 2.0, 0.1, 1e-7, 123456.75}}},
                                      true, "QUJD");
    const std::string text = SlotSearchText("Player007", &record);
    // Numbers read as the tree shows them (the JSON library's own text).
    for (const json& number : record["costumeParameter"]["numbers"])
        EXPECT_NE(text.find("\n" + number.dump() + "\n"), std::string::npos) << number.dump();
    for (const char* part : {"player007", "characterkind", "\n2", "hat", "colour", "darkred", "1.5", "tags", "brim",
                             "true", "null", "false"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("QUJD"), std::string::npos); // the thumbnail is not searched
    EXPECT_EQ(text.find("abjd"), std::string::npos);
    EXPECT_EQ(text.find("allowr15mode"), std::string::npos);
    EXPECT_EQ(text.find("\"darkred\""), std::string::npos); // a string by its content

    // Only the name, whatever else the record is.
    EXPECT_EQ(SlotSearchText("N", nullptr), "n");
    const json scalar = 5;
    EXPECT_EQ(SlotSearchText("N", &scalar), "n");
    const json noParameters = json::object();
    EXPECT_EQ(SlotSearchText("N", &noParameters), "n");
}

TEST(SlotFilter, CaseIsFoldedForEveryLetterNotOnlyAscii)
{
    const struct
    {
        const char* text;
        const char* folded;
    } cases[] = {
        {"\xC3\x84rmel ABC", "\xC3\xA4rmel abc"},             // Ärmel
        {"\xC3\x89LODIE", "\xC3\xA9lodie"},                   // ÉLODIE
        {"\xCE\xA3\xCE\xA9\xCF\x82", "\xCF\x83\xCF\x89\xCF\x83"}, // ΣΩς: final sigma too
        {"\xD0\x96\xD0\xB0\xD1\x80", "\xD0\xB6\xD0\xB0\xD1\x80"},     // Жар
        {"\xC3\x9F", "ss"},                                 // ß folds in full
        {"\xE2\x84\xAA", "k"},                               // Kelvin sign
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},               // Deseret, outside the BMP
        {"\xE6\xBC\xA2\xE5\xAD\x97 12", "\xE6\xBC\xA2\xE5\xAD\x97 12"},     // no case: as it is
        // Not UTF-8: each stray byte kept, the letters around it folded.
        {"A\xFF\xC3" "B\xE2\x84", "a\xFF\xC3" "b\xE2\x84"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(FoldCase(test.text), test.folded) << test.text;

    const json dictionary = {
        {"\xC3\x89lodie", CostumeRecord({{"characterKind", 1}, {"hat", "\xC3\x84RMEL"}})},
        {"Player001", CostumeRecord({{"characterKind", 1}})},
    };
    SlotFilterIndex index;
    index.Build({"Player001", "\xC3\x89lodie"}, dictionary);
    EXPECT_EQ(index.Matching("\xC3\xA9lodie"), std::vector<int>{1});
    EXPECT_EQ(index.Matching("\xC3\x89LODIE"), std::vector<int>{1});
    EXPECT_EQ(index.Matching("lodie"), std::vector<int>{1});
    EXPECT_EQ(index.Matching("\xC3\xA4rmel"), std::vector<int>{1});
    EXPECT_EQ(index.Matching("elodie"), std::vector<int>{});
}

TEST(SlotFilter, DeepParametersAreWalkedWithoutRecursion)
{
    json deep = "bottom";
    for (int i = 0; i < 200000; ++i) {
        json wrapper = json::array();
        wrapper.push_back(std::move(deep));
        deep = std::move(wrapper);
    }
    // Moved into place: copying so deep a value would recurse.
    json record = CostumeRecord({{"characterKind", 1}});
    record["costumeParameter"]["deep"] = std::move(deep);
    EXPECT_NE(SlotSearchText("n", &record).find("bottom"), std::string::npos);
}

TEST(SlotFilter, MatchingFindsNamesKeysAndValuesInListOrder)
{
    const json dictionary = {
        {"Player000", CostumeRecord({{"characterKind", 1}, {"hat", "none"}})},
        {"Player001", CostumeRecord({{"characterKind", 1}, {"top", "Red Shirt"}})},
        {"RedHat", CostumeRecord({{"characterKind", 1}})},
        {"Player002", CostumeRecord({{"characterKind", 3}, {"list", {{{"brim", "Wide HAT"}}}}})},
    };
    // The list order, which is not the dictionary's; one key names no record.
    const std::vector<std::string> keys = {"RedHat", "Player002", "gone", "Player001", "Player000"};
    SlotFilterIndex index;
    EXPECT_FALSE(index.IsBuilt());
    index.Build(keys, dictionary);
    ASSERT_TRUE(index.IsBuilt());
    struct Case
    {
        const char* text;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4}},
        {"hat", {0, 1, 4}},      // a name, a value deep in an array, a key
        {"HAT", {0, 1, 4}},
        {"red", {0, 3}},         // a name and a value
        {"red shirt", {3}},
        {"player00", {1, 3, 4}},
        {"gone", {2}},
        {"characterkind", {0, 1, 3, 4}},
        {"3", {1}},              // a number as the tree shows it
        {"blue", {}},
        {"none\nplayer", {}},    // never across two lines
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.Matching(c.text), c.positions) << c.text;

    index.Build(keys, json());  // a document without slots
    EXPECT_EQ(index.Matching("player"), (std::vector<int>{1, 3, 4}));
    index.Reset();
    EXPECT_FALSE(index.IsBuilt());
    EXPECT_TRUE(index.Matching("").empty());
}

} // namespace
