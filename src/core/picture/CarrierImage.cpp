/*
 * Turns PNG or JPEG bytes into a bounded 8-bit RGBA image and writes a costume picture on it.
 * DecodeCarrierImage picks a decoder from the file's signature, then ScaleToFit box-averages any
 * image whose longer side passes kMaxCarrierSide. For PNG, the header is checked against the
 * source bounds before any pixels are allocated. BuildCostumePictureOnImage checks the thumbnail
 * first, then moves the carrier's pixels into a fresh BaseImage, whose state EncodeCostumePicture
 * encodes with the slot's three texts.
 */
#include "core/picture/CarrierImage.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <lodepng.h>

#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "core/picture/JpegDecoder.h"
#include "core/picture/ZlibCompression.h"

namespace {

bool StartsWith(std::string_view bytes, const char* signature, std::size_t length)
{
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

bool DecodePng(std::string_view bytes, CarrierImage& image, std::string& error)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    lodepng::State state;
    unsigned width = 0, height = 0;
    // Only the header is read here, so a huge declared size is refused before decoding allocates
    // anything.
    if (const unsigned code = lodepng_inspect(&width, &height, &state, data, bytes.size())) {
        error = std::string("The PNG picture cannot be read: ") + lodepng_error_text(code);
        return false;
    }
    // The product is taken in 64 bits so that sides up to 65500 cannot overflow. For example, 8000
    // x 6000 is exactly 48 million and passes, while 8000 x 6001 is refused.
    if (width > kMaxCarrierSourceSide || height > kMaxCarrierSourceSide ||
        std::uint64_t(width) * height > kMaxCarrierSourcePixels) {
        error = "The PNG picture is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels (at most " + std::to_string(kMaxCarrierSourcePixels / 1000000) + " million).";
        return false;
    }
    // Its texts are not wanted: the picture gets the slot's.
    state.decoder.read_text_chunks = 0;
    // The state's default raw colour type is 8-bit RGBA, which is the layout CarrierImage::rgba
    // holds.
    if (const unsigned code = lodepng::decode(image.rgba, image.width, image.height, state, data, bytes.size())) {
        error = std::string("The PNG picture cannot be read: ") + lodepng_error_text(code);
        return false;
    }
    return true;
}

// Each pixel of the smaller picture is the average of the ones it covers.
void ScaleToFit(CarrierImage& image)
{
    const unsigned longer = image.width > image.height ? image.width : image.height;
    if (longer <= kMaxCarrierSide)
        return;
    // For 6000 x 4000, the longer side is 6000, giving a width of 4096 and a height of
    // 4000*4096/6000 = 2730 (rounded down). The max keeps a side of a very thin image, such as
    // 10000 x 1, from becoming 0.
    const unsigned width = std::max(1u, unsigned(std::uint64_t(image.width) * kMaxCarrierSide / longer));
    const unsigned height = std::max(1u, unsigned(std::uint64_t(image.height) * kMaxCarrierSide / longer));
    std::vector<unsigned char> scaled(std::size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        const unsigned top = unsigned(std::uint64_t(y) * image.height / height);
        // The band of source rows is [top, bottom). Consecutive bands meet without gaps, and each
        // holds at least one row.
        const unsigned bottom = std::max(top + 1, unsigned(std::uint64_t(y + 1) * image.height / height));
        for (unsigned x = 0; x < width; ++x) {
            const unsigned left = unsigned(std::uint64_t(x) * image.width / width);
            const unsigned right = std::max(left + 1, unsigned(std::uint64_t(x + 1) * image.width / width));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (unsigned sy = top; sy < bottom; ++sy) {
                const unsigned char* pixel = &image.rgba[(std::size_t(sy) * image.width + left) * 4];
                for (unsigned sx = left; sx < right; ++sx, pixel += 4)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c];
            }
            const std::uint64_t count = std::uint64_t(bottom - top) * (right - left);
            unsigned char* out = &scaled[(std::size_t(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
        }
    }
    image.rgba = std::move(scaled);
    image.width = width;
    image.height = height;
}

} // namespace

bool DecodeCarrierImage(std::string_view bytes, CarrierImage& image, std::string& error)
{
    // Reset first so that a refused file never leaves stale pixels behind.
    image = CarrierImage();
    bool decoded = false;
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
        decoded = DecodePng(bytes, image, error);
    else if (StartsWith(bytes, "\xFF\xD8\xFF", 3))
        decoded = DecodeJpeg(bytes, kMaxCarrierSide, image, error);
    else
        error = CanReadJpeg() ? "The file is neither a PNG nor a JPEG picture."
                              : "The file is not a PNG picture (this version of the program reads PNG pictures only).";
    // A decoder that failed partway may have filled some fields, so they are cleared again.
    if (!decoded) {
        image = CarrierImage();
        return false;
    }
    ScaleToFit(image);
    return true;
}

bool BuildCostumePictureOnImage(std::string_view imageBytes, std::string_view thumbnailBase64,
                                const nlohmann::json& record, std::string& picture, std::string& error)
{
    // An empty or non-strict thumbnail is refused before the costly image decode.
    const std::optional<std::string> thumbnail = DecodeBase64(thumbnailBase64);
    if (!thumbnail || thumbnail->empty()) {
        error = "The slot has no thumbnail to carry.";
        return false;
    }
    CarrierImage carrier;
    if (!DecodeCarrierImage(imageBytes, carrier, error))
        return false;
    BaseImage image;
    image.pixels = std::move(carrier.rgba);
    image.width = carrier.width;
    image.height = carrier.height;
    CompressWithSystemZlib(image.state.encoder.zlibsettings);
    // The decoded thumbnail bytes are passed as basePng. Re-encoding them to Base64 yields the
    // record's own text again, because decoding is strict.
    return EncodeCostumePicture(image, *thumbnail, record, picture, error);
}
