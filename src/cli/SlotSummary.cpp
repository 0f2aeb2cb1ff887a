#include "cli/SlotSummary.h"

#include <lodepng.h>

#include "core/picture/Base64.h"

using nlohmann::json;

namespace {
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string SizeText(const PngSize& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}
} // namespace

std::string TypeName(const json& value)
{
    return value.type_name();
}

std::optional<PngSize> ReadPngSize(const std::string& png)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 24 || png.compare(0, 8, kSignature, 8) != 0 || BigEndian32(png, 8) != 13 ||
        png.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const PngSize size{BigEndian32(png, 16), BigEndian32(png, 20)};
    // The PNG format allows 1 to 2^31 - 1 pixels on a side.
    if (size.width == 0 || size.height == 0 || size.width > 0x7FFFFFFFu || size.height > 0x7FFFFFFFu)
        return std::nullopt;
    return size;
}

ThumbnailBytes ThumbnailFromRecord(const json& record)
{
    ThumbnailBytes result;
    const auto member = record.is_object() ? record.find("base64ThumbnailImage") : record.end();
    if (!record.is_object() || member == record.end() || member->is_null()) {
        result.problem = "none";
        return result;
    }
    if (!member->is_string()) {
        result.problem = "not a string";
        return result;
    }
    auto png = DecodeBase64(member->get_ref<const std::string&>());
    if (!png) {
        result.problem = "not Base64";
        return result;
    }
    result.size = ReadPngSize(*png);
    if (!result.size)
        result.problem = "not a PNG";
    else if (result.size->width > kMaxThumbnailSide || result.size->height > kMaxThumbnailSide)
        result.problem = "too large (" + SizeText(*result.size) + ")";
    else
        result.png = std::move(*png);
    return result;
}

ThumbnailPixels DecodeThumbnailPixels(const std::string& png)
{
    ThumbnailPixels result;
    const auto size = ReadPngSize(png);
    if (!size) {
        result.problem = "not a PNG";
        return result;
    }
    if (size->width > kMaxThumbnailSide || size->height > kMaxThumbnailSide) {
        result.problem = "too large (" + SizeText(*size) + ")";
        return result;
    }
    lodepng::State state;
    // Only the picture matters here; texts could inflate to many megabytes.
    state.decoder.read_text_chunks = 0;
    state.decoder.remember_unknown_chunks = 0;
    unsigned width = 0, height = 0;
    const unsigned error = lodepng::decode(result.rgba, width, height, state,
                                           reinterpret_cast<const unsigned char*>(png.data()), png.size());
    if (error) {
        result.rgba.clear();
        result.problem = std::string("not a readable PNG (") + lodepng_error_text(error) + ")";
        return result;
    }
    result.width = width;
    result.height = height;
    return result;
}

SlotSummary SummariseSlot(const std::string& name, const json& record, bool decodePicture, ThumbnailPixels* pixels)
{
    SlotSummary summary;
    summary.name = name;

    // The editor's keyed access turns a null record into an object first.
    static const json kEmptyObject = json::object();
    const json& view = record.is_null() ? kEmptyObject : record;
    if (!view.is_object()) {
        summary.problems.push_back("record is not an object (it is " + TypeName(record) + ")");
        summary.thumbnailProblem = "none";
        return summary;
    }

    const auto parameters = view.find("costumeParameter");
    if (parameters == view.end() || parameters->is_null()) {
        summary.characterKind = 0;
    } else if (parameters->is_object()) {
        const auto kind = parameters->find("characterKind");
        summary.characterKind = (kind == parameters->end() || kind->empty()) ? json(0) : *kind;
    } else {
        summary.problems.push_back("costumeParameter is not an object (it is " + TypeName(*parameters) + ")");
    }

    const auto flag = view.find("allowR15Mode");
    if (flag == view.end())
        summary.problems.push_back("allowR15Mode is missing");
    else if (!flag->is_boolean())
        summary.problems.push_back("allowR15Mode is not a boolean (it is " + TypeName(*flag) + ")");
    else
        summary.allowR15Mode = flag->get<bool>();

    ThumbnailBytes thumbnail = ThumbnailFromRecord(view);
    summary.thumbnailSize = thumbnail.size;
    summary.thumbnailProblem = thumbnail.problem;
    if (thumbnail.problem.empty() && decodePicture) {
        ThumbnailPixels decoded = DecodeThumbnailPixels(thumbnail.png);
        summary.thumbnailProblem = decoded.problem;
        if (pixels)
            *pixels = std::move(decoded);
    }
    // A record without a thumbnail is shown with an empty panel; only a text
    // that should be a picture and is not makes the editor fail.
    if (!summary.thumbnailProblem.empty() && summary.thumbnailProblem != "none" &&
        summary.thumbnailProblem != "not a string")
        summary.problems.push_back("thumbnail is " + summary.thumbnailProblem);
    return summary;
}
