// costume-tool's pictures, compressed through the system's zlib, against the
// editor's way of building them: the same pixels and texts, other bytes, and
// read back by the editor's overwrite.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <lodepng.h>
#include <nlohmann/json.hpp>

#include "cli/ToolPicture.h"
#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

// Wraps EncodeBase64 for a std::string of raw bytes; the size is cast to 32 bits, so the string
// must be shorter than 4 GiB.
std::string Base64Of(const std::string& bytes)
{
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
}

// A thumbnail like a render: a gradient with noise and a transparent border.
std::string NoisyThumbnail(unsigned width, unsigned height, unsigned seed)
{
    // Seeded, so each seed gives the same image on every run, while the three sizes each get their
    // own seed.
    std::mt19937 random(seed);
    // Four bytes per pixel, RGBA in row order: 64x80 gives 20480 bytes.
    std::vector<unsigned char> pixels(width * height * 4);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(y * width + x) * 4];
            // Red rises 3 per column and green 2 per row, each with 0 to 7 added from random() %
            // 8; blue stays within 120 to 127.
            p[0] = static_cast<unsigned char>(x * 3 + random() % 8);
            p[1] = static_cast<unsigned char>(y * 2 + random() % 8);
            p[2] = static_cast<unsigned char>(120 + random() % 8);
            // The first two columns and first two rows are fully transparent, the rest opaque, so
            // a 1x1 image is a single transparent pixel.
            p[3] = x < 2 || y < 2 ? 0 : 255;
        }
    std::vector<unsigned char> png;
    // EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a failed encode is reported and the test goes on.
    EXPECT_EQ(lodepng::encode(png, pixels, width, height), 0u);
    return std::string(png.begin(), png.end());
}

// Compares two PNGs by their decoded pixels and size, not by their bytes, since the test's
// pictures differ in compression only.
struct Decoded
{
    std::vector<unsigned char> pixels;
    unsigned width = 0, height = 0;
    bool operator==(const Decoded& other) const
    {
        return pixels == other.pixels && width == other.width && height == other.height;
    }
};

// lodepng::decode without a colour type gives 8-bit RGBA, so images stored in different colour
// types still compare equal when their pixels match.
Decoded Decode(const std::string& png)
{
    Decoded decoded;
    EXPECT_EQ(lodepng::decode(decoded.pixels, decoded.width, decoded.height,
                              reinterpret_cast<const unsigned char*>(png.data()), png.size()),
              0u);
    return decoded;
}

// Returns the picture's text entries in the order ReadPictureTextEntries gives them; on failure
// the test is marked failed with the error text.
std::vector<std::pair<std::string, std::string>> Texts(const std::string& picture)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::string error;
    EXPECT_TRUE(ReadPictureTextEntries(picture, entries, error)) << error;
    return entries;
}

} // namespace

TEST(ToolPicture, ZlibPicturesMatchTheEditorsInPixelsAndTexts)
{
    // A single pixel and an odd 33x7 size sit beside an ordinary thumbnail size.
    const std::pair<unsigned, unsigned> sizes[] = {{64, 80}, {1, 1}, {33, 7}};
    unsigned seed = 1;
    for (const auto& [width, height] : sizes) {
        const std::string thumbnail = NoisyThumbnail(width, height, seed++);
        // The boolean argument is true, false, true over the three sizes, because seed has already
        // been stepped to 2, 3 and 4 here. The parameters mix a null, an integer, a fraction and
        // non-ASCII bytes.
        const json record = CostumeRecord({{"characterKind", nullptr}, {"hair", {1, 2.5, "\xC3\xA9t\xC3\xA9"}}},
                                          seed % 2 == 0, Base64Of(thumbnail));

        std::string picture, error;
        ASSERT_TRUE(BuildPictureForRecord(CostumeSaveData(), record, picture, error)) << error;

        // The editor's way: a base image written by the PNG library's defaults,
        // decoded again, then the picture with the library's own deflate.
        const Decoded shown = Decode(thumbnail);
        std::vector<unsigned char> editorBase;
        // Re-encodes the decoded pixels with lodepng's defaults, so the reference base carries the
        // same pixels as the tool's.
        ASSERT_EQ(lodepng::encode(editorBase, shown.pixels, shown.width, shown.height), 0u);
        std::string reference;
        ASSERT_TRUE(BuildCostumePicture(std::string(editorBase.begin(), editorBase.end()), record, reference, error))
            << error;

        // The 1x1 case is left out of this byte inequality; only the larger images must come out
        // as other bytes.
        if (width * height > 1)
            EXPECT_NE(picture, reference) << "not compressed through zlib";
        EXPECT_TRUE(Decode(picture) == shown);
        const auto texts = Texts(picture);
        const auto referenceTexts = Texts(reference);
        // The first two entries must match the editor's exactly. The third holds a compressed base
        // image, so it is checked by its decoded pixels instead.
        ASSERT_EQ(texts.size(), 3u);
        ASSERT_EQ(referenceTexts.size(), 3u);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(texts[i], referenceTexts[i]);
        EXPECT_EQ(texts[2].first, "tMNl");
        const auto base = DecodeBase64(texts[2].second);
        ASSERT_TRUE(base.has_value());
        EXPECT_TRUE(Decode(*base) == shown);
        EXPECT_TRUE(Texts(*base).empty()) << "the base image carries no texts";

        // Read back by the editor's overwrite into another record.
        CostumePictureTexts read;
        ASSERT_TRUE(ReadCostumePicture(picture, read, error)) << error;
        // The target starts with characterKind 7, the opposite allowR15Mode and an extra key. This
        // shows what the overwrite replaces and what it leaves alone.
        json target = CostumeRecord({{"characterKind", 7}}, !record["allowR15Mode"].get<bool>());
        target["keep"] = "me";
        ApplyCostumePicture(target, std::move(read));
        json expectedParameters = record["costumeParameter"];
        // The source's null characterKind is expected to read back as 0.
        expectedParameters["characterKind"] = 0;
        EXPECT_EQ(target["costumeParameter"], expectedParameters);
        EXPECT_EQ(target["allowR15Mode"], record["allowR15Mode"]);
        EXPECT_EQ(target["keep"], "me");
        EXPECT_TRUE(Decode(*DecodeBase64(target["base64ThumbnailImage"].get<std::string>())) == shown);
    }
}
