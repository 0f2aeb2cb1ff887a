#include "cli/ToolPicture.h"

#include <exception>
#include <string_view>
#include <vector>

#include <lodepng.h>

#include "cli/SlotSummary.h"
#include "core/picture/ZlibCompression.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/SlotNaming.h"

using nlohmann::json;

namespace {
std::string FirstProblem(const SlotSummary& slot)
{
    if (!slot.problems.empty())
        return slot.problems.front();
    if (slot.thumbnailProblem == "none")
        return "it has no thumbnail";
    if (slot.thumbnailProblem == "not a string")
        return "its thumbnail is not a string";
    return std::string();
}
} // namespace

std::string ExportProblem(const CostumeSaveData& data, const std::string& name, const json& record,
                          bool decodePicture)
{
    return FirstProblem(SummariseSlot(data, name, record, decodePicture));
}

bool BuildPictureForRecord(const CostumeSaveData& data, const json& record, std::string& picture,
                           std::string& error)
{
    // The checks and the one decode of the thumbnail together.
    ThumbnailPicture pixels;
    const SlotSummary slot = SummariseSlot(data, std::string(), record, /*decodePicture=*/true, &pixels);
    error = FirstProblem(slot);
    if (!error.empty())
        return false;

    // The editor's base image is what its window library writes from the
    // shown thumbnail; here the PNG library writes the same pixels, as plain
    // 8-bit RGBA in, colour type chosen by it. The editor then decodes that
    // file again; the pixels it would get are these, and the fresh state is
    // what reading a file without ancillary chunks leaves, so the decode is
    // skipped.
    BaseImage image;
    image.pixels = std::move(pixels.rgba);
    image.width = pixels.width;
    image.height = pixels.height;
    CompressWithSystemZlib(image.state.encoder.zlibsettings);
    std::vector<unsigned char> basePng;
    if (const unsigned code = lodepng::encode(basePng, image.pixels, image.width, image.height, image.state)) {
        error = std::string("Encoder Error: ") + lodepng_error_text(code);
        return false;
    }
    try {
        return EncodeCostumePicture(
            image, std::string_view(reinterpret_cast<const char*>(basePng.data()), basePng.size()), record, picture,
            error);
    } catch (const std::exception& failure) {
        error = CutForDisplay(failure.what());
        return false;
    }
}
