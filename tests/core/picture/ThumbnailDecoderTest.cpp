/*
 * Tests the thumbnail decoder, which takes Base64 text of a PNG in two steps: CheckThumbnailText
 * reads the text and the PNG header into a ThumbnailCheck whose size is set once the header is
 * reached, and DecodeThumbnailPng turns that check into a ThumbnailPicture of RGBA bytes, or
 * returns nothing and fills a reason string. DecodeThumbnail is the one-call form and must agree
 * with the two steps in outcome and in reason. An optional ThumbnailLimits argument tightens the
 * pixel and text-length bounds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/picture/Base64.h"
#include "core/picture/ThumbnailDecoder.h"
#include "support/Fixtures.h"

namespace {

// kClear keeps blue colour bytes with alpha zero, so a pixel check can tell a stored alpha from
// one forced opaque or from colour scaled by alpha.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 255, 0};

std::string Pixel(const ThumbnailPicture& picture, unsigned x, unsigned y)
{
    // The 4 is bytes per pixel; the fixture formats the four channel values at (x, y) as decimal
    // text joined by commas.
    return PixelText(picture.rgba, picture.width, 4, x, y);
}

// Every thumbnail the views meet, hostile or valid, against the one decoder:
// what it says (costume-tool prints these words) and how fast it says it.
TEST(ThumbnailDecoder, EachThumbnailIsDecodedOrRefusedWithItsReason)
{
    // One valid PNG and two copies with a bad CRC, one in the image data and one in the header;
    // all three declare 8 x 8, as the table expects.
    const auto [good, badData, badHeaderCrc] = DamagedQuadrantPngs(kRed, kGreen, kBlue, kClear);
    const std::string goodText = Base64Text(good);
    const std::string unreadable = "not a readable PNG (";
    struct Case
    {
        const char* name;
        std::string text;
        std::string why; // empty: decoded; ending in "(": any reason of the PNG library
        // Expected header size, or nullopt when the text is refused before a header is read; the
        // "too large" refusals still carry it, so the header is read before the bound is applied.
        std::optional<PngSize> size;
    };
    const Case cases[] = {
        {"valid", goodText, "", PngSize{8, 8}},
        {"the game's size", QuadrantPngBase64(200, 320, kRed, kGreen, kBlue, kRed), "", PngSize{200, 320}},
        {"a damaged ancillary chunk is skipped",
         Base64Text(PngWithChunksAtEnd({PngChunk("tEXt", std::string("k\0v", 3), true)})), "", PngSize{2, 2}},
        {"the widest allowed", Base64Text(BlankPng(4096, 8)), "", PngSize{4096, 8}},
        {"empty", "", "not a PNG", std::nullopt},
        {"not base64", "not base64", "not Base64", std::nullopt},
        {"line break", goodText.substr(0, 8) + "\n" + goodText.substr(8), "not Base64", std::nullopt},
        {"url-safe", "ab-d" + goodText, "not Base64", std::nullopt},
        {"not a PNG", Base64Text("GIF89a"), "not a PNG", std::nullopt},
        {"no pixels", Base64Text(BlankPng(0, 0)), "not a PNG", std::nullopt},
        {"wider than the bound", Base64Text(BlankPng(4097, 1)), "too large (4097 x 1)", PngSize{4097, 1}},
        {"taller than the bound", Base64Text(BlankPng(1, 4097)), "too large (1 x 4097)", PngSize{1, 4097}},
        {"a header of 26000 x 26000", Base64Text(BlankPng(26000, 26000)), "too large (26000 x 26000)",
         PngSize{26000, 26000}},
        {"cut short", Base64Text(good.substr(0, good.size() / 2)),
         unreadable + "chunk length too large, chunk broken off at end of file)", PngSize{8, 8}},
        {"no end chunk", Base64Text(good.substr(0, good.size() - 12)),
         unreadable + "chunk length too large, chunk broken off at end of file)", PngSize{8, 8}},
        {"damaged data", Base64Text(badData), unreadable + "invalid CRC encountered (checking CRC can be disabled))",
         PngSize{8, 8}},
        {"damaged header CRC", Base64Text(badHeaderCrc),
         unreadable + "invalid CRC encountered (checking CRC can be disabled))", PngSize{8, 8}},
        {"data that inflates past its size",
         Base64Text(PngFromChunks({IhdrChunk(2, 2), PngChunk("IDAT", ZlibOfZeros(1 << 20)), PngChunk("IEND", "")})),
         unreadable, PngSize{2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const ThumbnailCheck checked = CheckThumbnailText(c.text);
        std::string why;
        const std::optional<ThumbnailPicture> picture = DecodeThumbnailPng(checked, why);
        // The time bound catches a decoder that allocates for a huge declared size or inflates the
        // 1 << 20 zero bytes meant for a 2 x 2 image.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(checked.size.has_value(), c.size.has_value());
        if (checked.size && c.size) {
            EXPECT_EQ(checked.size->width, c.size->width);
            EXPECT_EQ(checked.size->height, c.size->height);
        }
        if (c.why.empty()) {
            ASSERT_TRUE(picture) << why;
            EXPECT_EQ(why, "");
            // Widening to std::size_t before multiplying keeps width times height times 4 in a
            // wide type; at 4096 x 8 that is 131072 bytes.
            EXPECT_EQ(picture->rgba.size(), std::size_t{picture->width} * picture->height * 4);
        } else {
            EXPECT_FALSE(picture);
            // A reason ending in "(" is only a prefix, with the library's own message after it, so
            // only that many leading characters are compared.
            if (c.why.back() == '(')
                EXPECT_EQ(why.substr(0, c.why.size()), c.why) << why;
            else
                EXPECT_EQ(why, c.why);
        }
        // The one-call form agrees with the two steps.
        std::string again;
        EXPECT_EQ(DecodeThumbnail(c.text, again).has_value(), picture.has_value());
        EXPECT_EQ(again, why);
    }
}

TEST(ThumbnailDecoder, GivesEachPixelAsStoredWithItsAlpha)
{
    std::string why;
    const std::optional<ThumbnailPicture> picture =
        DecodeThumbnail(QuadrantPngBase64(4, 6, kRed, kGreen, kBlue, kClear), why);
    ASSERT_TRUE(picture) << why;
    EXPECT_EQ(picture->width, 4u);
    EXPECT_EQ(picture->height, 6u);
    EXPECT_EQ(Pixel(*picture, 0, 0), "255,0,0,255");
    EXPECT_EQ(Pixel(*picture, 3, 0), "0,255,0,255");
    EXPECT_EQ(Pixel(*picture, 0, 5), "0,0,255,255");
    // The colour bytes of a fully transparent pixel stay as stored, not zeroed or scaled by alpha.
    EXPECT_EQ(Pixel(*picture, 3, 5), "0,0,255,0");
    // Grey levels of one bit come out as opaque RGBA too.
    const std::optional<ThumbnailPicture> grey = DecodeThumbnail(Base64Text(BlankPng(3, 3)), why);
    ASSERT_TRUE(grey) << why;
    EXPECT_EQ(Pixel(*grey, 1, 1), "0,0,0,255");
}

// A caller's tighter limits (the Gallery's) refuse before anything is decoded.
TEST(ThumbnailDecoder, TighterLimitsRefuseFromTheHeaderAndTheTextLength)
{
    ThumbnailLimits cell;
    // 512 * 512 is 262144 pixels, so 512 x 513 (262656) is refused while 512 x 512 sits exactly at
    // the bound and is accepted.
    cell.maxPixels = 512 * 512;
    cell.maxTextBytes = 4000;
    // 4001 'A' characters are all valid Base64, so "too long" comes from the length alone, before
    // any decoding.
    const std::pair<std::string, std::string> cases[] = {
        {Base64Text(BlankPng(512, 513)), "too large (512 x 513)"},
        {Base64Text(BlankPng(512, 512)), ""},
        {std::string(4001, 'A'), "too long"},
    };
    for (const auto& [text, reason] : cases) {
        std::string why;
        EXPECT_EQ(DecodeThumbnail(text, why, cell).has_value(), reason.empty()) << reason;
        EXPECT_EQ(why, reason);
    }
}

} // namespace
