// A costume on a picture of the player's choosing: PNG or JPEG in, scaled to
// its bound, read back as any costume picture; hostile images refused from
// their headers.

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "core/picture/CarrierImage.h"
#include "core/picture/CostumePicture.h"
#include "core/picture/PngHeader.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

// A baseline JPEG of the given size, one colour.
std::string Jpeg(unsigned width, unsigned height, unsigned char red)
{
    // libjpeg's standard error manager ends the process on an error, which is enough for this
    // helper.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and sets buffer and size when compression
    // finishes.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // One row of width * 3 bytes, each pixel the same colour, written for every scanline.
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (unsigned x = 0; x < width; ++x) {
        row[x * 3] = red;
        row[x * 3 + 1] = 40;
        row[x * 3 + 2] = 200;
    }
    while (info.next_scanline < height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the buffer is freed with std::free.
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// The same JPEG with its frame header declaring another size.
std::string WithDeclaredSize(std::string jpeg, unsigned width, unsigned height)
{
    // Finds the baseline frame marker. After the 2-byte marker come a 2-byte length and a 1-byte
    // precision, so height sits at offsets 5 and 6 and width at 7 and 8, both stored high byte
    // first.
    const std::size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// A record with a 4 by 6 thumbnail; pictures built from it must read back to this same record.
const json kRecord = CostumeRecord({{"characterKind", 3}, {"hat", "tall"}}, false,
                                   QuadrantPngBase64(4, 6, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255},
                                                     {9, 9, 9, 255}));

PngSize SizeOf(const std::string& png)
{
    // Reads the width and height from the PNG header; a failed read fails the expectation and
    // gives a default size.
    const auto size = ReadPngSize(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    EXPECT_TRUE(size);
    return size.value_or(PngSize{});
}

} // namespace

TEST(CarrierImage, ThePictureShowsTheImageAndCarriesTheRecord)
{
    // Example: 5000 by 100 scaled to 4096 wide gives 100 * 4096 / 5000 = 81.92, so 81. The 9000 by
    // 16 JPEG decodes at half size to 4500 by 8, then 8 * 4096 / 4500 = 7.28 gives 7.
    const struct
    {
        std::string image;
        unsigned width, height;
    } cases[] = {
        {QuadrantPng(30, 20, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}), 30, 20},
        {Jpeg(64, 48, 250), 64, 48},
        // Scaled down to 4096 on its longer side; a JPEG decoded at 1/2 first.
        {BlankPng(5000, 100), 4096, 81},
        {Jpeg(9000, 16, 10), 4096, 7},
    };
    for (const auto& c : cases) {
        std::string picture, error;
        // Builds the picture with the record's own thumbnail, then reads it back and applies it to
        // an empty record, which must equal kRecord.
        ASSERT_TRUE(BuildCostumePictureOnImage(c.image, kRecord.at("base64ThumbnailImage").get<std::string>(), kRecord,
                                               picture, error))
            << error;
        EXPECT_EQ(SizeOf(picture).width, c.width);
        EXPECT_EQ(SizeOf(picture).height, c.height);
        CostumePictureTexts texts;
        ASSERT_TRUE(ReadCostumePicture(picture, texts, error)) << error;
        json record = json::object();
        ApplyCostumePicture(record, std::move(texts));
        EXPECT_EQ(record, kRecord);
    }
    // The image's pixels, unchanged.
    const std::string png = QuadrantPng(30, 20, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255});
    CarrierImage image;
    std::string error;
    ASSERT_TRUE(DecodeCarrierImage(png, image, error)) << error;
    // Pixel (29, 19) of the 30 by 20 image, 4 bytes per pixel, is in the bottom right quadrant and
    // keeps that quadrant's colour.
    EXPECT_EQ(PixelText(image.rgba, 30, 4, 29, 19), "10,11,12,255");
}

TEST(CarrierImage, RefusesWhatItCannotReadBeforeDecoding)
{
    const std::string jpeg = Jpeg(16, 16, 0);
    const struct
    {
        std::string image;
        std::string reason;
    } cases[] = {
        {"GIF89a and so on", "neither a PNG nor a JPEG"},
        {"", "neither a PNG nor a JPEG"},
        {BlankPng(70000, 1), "too large"},
        {BlankPng(8000, 8000), "too large"},
        {QuadrantPng(8, 8, {}, {}, {}, {}).substr(0, 40), "cannot be read"},
        {WithDeclaredSize(jpeg, 65535, 65535), "cannot be read"},
        {WithDeclaredSize(jpeg, 60000, 60000), "too large"},
        {jpeg.substr(0, 20), "cannot be read"},
    };
    for (const auto& c : cases) {
        CarrierImage image;
        std::string error;
        EXPECT_FALSE(DecodeCarrierImage(c.image, image, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused image leaves no pixels behind.
        EXPECT_TRUE(image.rgba.empty());
    }
    std::string picture, error;
    // An empty thumbnail is refused with a reason that names it.
    EXPECT_FALSE(BuildCostumePictureOnImage(jpeg, "", kRecord, picture, error));
    EXPECT_NE(error.find("no thumbnail"), std::string::npos) << error;
}
