#include "core/picture/CostumePicture.h"

#include <climits>
#include <cstring>
#include <stdexcept>

#include "core/picture/Base64.h"
#include "core/picture/CharacterKind.h"
#include "core/picture/PictureReasons.h"
#include "core/picture/ThumbnailDecoder.h"

using nlohmann::json;

namespace {
std::string LibraryError(const char* prefix, unsigned code)
{
    return std::string(prefix) + lodepng_error_text(code);
}

std::string DecoderError(const std::string& reason)
{
    return "Decoder Error: " + reason;
}

std::uint32_t ReadBigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// What the chunk walk counts: text chunks of any kind, and the bytes of all
// image data chunks. The walk stops at the first chunk that does not fit; the
// decoder reports that one.
struct ChunkCensus
{
    std::size_t textChunks = 0;
    std::uint64_t imageDataBytes = 0;
};

ChunkCensus CountChunks(const unsigned char* data, std::size_t size)
{
    ChunkCensus census;
    std::size_t pos = 8; // after the signature
    while (size >= pos && size - pos >= 12) {
        const std::uint32_t length = ReadBigEndian32(data + pos);
        if (length > size - pos - 12)
            break;
        const char* type = reinterpret_cast<const char*>(data + pos + 4);
        if (!std::memcmp(type, "tEXt", 4) || !std::memcmp(type, "zTXt", 4) || !std::memcmp(type, "iTXt", 4))
            ++census.textChunks;
        else if (!std::memcmp(type, "IDAT", 4))
            census.imageDataBytes += length;
        if (!std::memcmp(type, "IEND", 4))
            break;
        pos += 12 + std::size_t(length);
    }
    return census;
}

// Bytes of filtered image data that a header declares: the decoder refuses any
// other amount, so inflating more than this is never needed.
std::uint64_t ImageDataSize(unsigned width, unsigned height, const LodePNGInfo& info)
{
    const std::uint64_t bpp = lodepng_get_bpp(&info.color);
    const auto rows = [bpp](std::uint64_t w, std::uint64_t h) { return w && h ? h * (1 + (w * bpp + 7) / 8) : 0; };
    if (info.interlace_method == 0)
        return rows(width, height);
    // Adam7: seven passes, each a smaller image with its own filter bytes.
    static const unsigned ix[7] = {0, 4, 0, 2, 0, 1, 0}, iy[7] = {0, 0, 4, 0, 2, 0, 1};
    static const unsigned dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += rows((std::uint64_t(width) + dx[pass] - ix[pass] - 1) / dx[pass],
                      (std::uint64_t(height) + dy[pass] - iy[pass] - 1) / dy[pass]);
    return total;
}

// Every inflation of the decoder goes through here: the image data is capped
// at what the header declares, and all texts (and colour profiles) together at
// kMaxPictureTextBytes, on top of the library's own limit for one text.
struct InflateBudget
{
    const LodePNGDecompressSettings* imageSettings = nullptr; // the state's own: image data
    std::size_t imageLimit = 0;
    std::size_t textLeft = kMaxPictureTextBytes;
    bool textExceeded = false;
    unsigned lastError = 0;
};

unsigned CountingInflate(unsigned char** out, std::size_t* outSize, const unsigned char* in, std::size_t inSize,
                         const LodePNGDecompressSettings* settings)
{
    auto& budget = *static_cast<InflateBudget*>(const_cast<void*>(settings->custom_context));
    LodePNGDecompressSettings plain = *settings;
    plain.custom_zlib = nullptr;
    plain.custom_inflate = nullptr;
    plain.custom_context = nullptr;

    const bool image = settings == budget.imageSettings;
    const std::size_t limit = image ? budget.imageLimit : budget.textLeft;
    // A text has the library's own limit too; ours binds when it is the lower one.
    const bool ours = image || settings->max_output_size == 0 || settings->max_output_size >= limit;
    if (ours)
        plain.max_output_size = limit == 0 ? 1 : limit; // 0 would mean no limit; one byte more is refused below

    unsigned code = lodepng_zlib_decompress(out, outSize, in, inSize, &plain);
    const bool overLimit = ours && *outSize > limit;
    if (overLimit && image)
        code = 91; // what the library says of image data of the wrong size
    else if (overLimit)
        budget.textExceeded = true;
    else if (!code && !image)
        budget.textLeft -= *outSize;
    if (overLimit && !code)
        code = 109;
    budget.lastError = code;
    return code;
}

bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

// Deepest nesting of arrays and objects in a JSON text, counted without
// parsing it (strings skipped), so that a hostile text is refused before the
// library builds a value that copying or printing could not handle.
int JsonNestingDepth(std::string_view text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest)
                deepest = depth;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool DecodeBaseImage(std::string_view basePng, BaseImage& image, std::string& error)
{
    const unsigned code = lodepng::decode(image.pixels, image.width, image.height, image.state,
                                          reinterpret_cast<const unsigned char*>(basePng.data()), basePng.size());
    if (code) {
        error = LibraryError("Decoder Error: ", code);
        return false;
    }
    return true;
}

bool EncodeCostumePicture(BaseImage& image, std::string_view basePng, const json& record, std::string& picture,
                          std::string& error)
{
    // The parameters of a copy: looking at the record must not change it.
    if (!record.is_object() && !record.is_null()) {
        json probe(record.type());
        probe["costumeParameter"]; // throws the library's type error
    }
    json holder = json::object();
    const auto parameters = record.is_object() ? record.find("costumeParameter") : record.end();
    holder["costumeParameter"] = record.is_object() && parameters != record.end() ? *parameters : json();
    NormaliseCharacterKind(holder);
    const std::string parametersText = holder["costumeParameter"].dump();

    const std::string thumbnail =
        EncodeBase64(reinterpret_cast<const std::uint8_t*>(basePng.data()), static_cast<std::uint32_t>(basePng.size()));

    const auto flag = record.is_object() ? record.find("allowR15Mode") : record.end();
    const bool allowR15Mode = (record.is_object() && flag != record.end() ? *flag : json()).get<bool>();

    // Exactly three texts: none kept from the base image, no identification text.
    LodePNGInfo& info = image.state.info_png;
    lodepng_clear_text(&info);
    lodepng_clear_itext(&info);
    image.state.encoder.add_id = 0;
    image.state.encoder.text_compression = 1;
    unsigned code = lodepng_add_text(&info, kParametersKeyword, parametersText.c_str());
    if (!code)
        code = lodepng_add_text(&info, kAllowR15ModeKeyword, allowR15Mode ? "1" : "0");
    if (!code)
        code = lodepng_add_text(&info, kThumbnailKeyword, thumbnail.c_str());
    std::vector<unsigned char> encoded;
    if (!code)
        code = lodepng::encode(encoded, image.pixels, image.width, image.height, image.state);
    if (code) {
        error = LibraryError("Encoder Error: ", code);
        return false;
    }
    picture.assign(encoded.begin(), encoded.end());
    return true;
}

bool BuildCostumePicture(std::string_view basePng, const json& record, std::string& picture, std::string& error)
{
    BaseImage image;
    return DecodeBaseImage(basePng, image, error) && EncodeCostumePicture(image, basePng, record, picture, error);
}

namespace {

// ReadPictureTextEntries, also saying the PNG library's code when it was the
// library that refused the file (0 when it read it, or one of our own limits did).
bool ReadTextEntries(std::string_view png, std::vector<std::pair<std::string, std::string>>& entries,
                     std::string& error, unsigned& libraryCode)
{
    libraryCode = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(png.data());
    lodepng::State state;
    unsigned width = 0, height = 0;
    unsigned code = lodepng_inspect(&width, &height, &state, data, png.size());
    if (code) {
        libraryCode = code;
        error = LibraryError("Decoder Error: ", code);
        return false;
    }
    if (std::uint64_t(width) * height > kMaxPicturePixels) {
        error = DecoderError("the picture declares " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels, more than " + std::to_string(kMaxPicturePixels / (1024 * 1024)) +
                             " megapixels");
        return false;
    }
    const ChunkCensus census = CountChunks(data, png.size());
    if (census.textChunks > kMaxPictureTextChunks) {
        error = DecoderError("the picture holds more than " + std::to_string(kMaxPictureTextChunks) + " text chunks");
        return false;
    }
    // The decoder would copy all compressed image data before inflating it.
    const std::uint64_t imageDataSize = ImageDataSize(width, height, state.info_png);
    if (census.imageDataBytes > imageDataSize * kImageDataExpansion + kImageDataSlackBytes) {
        error = DecoderError("the picture holds " + std::to_string(census.imageDataBytes) +
                             " bytes of compressed image data, far more than " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels need");
        return false;
    }

    InflateBudget budget;
    budget.imageSettings = &state.decoder.zlibsettings;
    budget.imageLimit = static_cast<std::size_t>(imageDataSize);
    state.decoder.zlibsettings.custom_zlib = CountingInflate;
    state.decoder.zlibsettings.custom_context = &budget;

    std::vector<unsigned char> pixels;
    code = lodepng::decode(pixels, width, height, state, data, png.size());
    if (budget.textExceeded) {
        error = DecoderError("the texts of the picture hold more than " +
                             std::to_string(kMaxPictureTextBytes / (1024 * 1024)) + " MB");
        return false;
    }
    if (code) {
        // The library reports any failure of a custom inflater as 110; say what it was.
        if (code == 110 && budget.lastError)
            code = budget.lastError;
        libraryCode = code;
        error = LibraryError("Decoder Error: ", code);
        return false;
    }

    entries.clear();
    entries.reserve(state.info_png.text_num);
    for (std::size_t i = 0; i < state.info_png.text_num; ++i)
        entries.emplace_back(state.info_png.text_keys[i], state.info_png.text_strings[i]);
    return true;
}

const char* WithArticle(const json& value)
{
    switch (value.type()) {
    case json::value_t::array:
        return "an array";
    case json::value_t::string:
        return "a string";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "a number";
    default:
        return "a value";
    }
}

// The parameters text as a value, or nothing with `why` (a reason from PictureReasons.h).
bool ConvertParameters(const std::string& text, json& parameters, std::string& why)
{
    if (JsonNestingDepth(text) > kMaxParametersDepth) {
        why = DamagedParametersReason("its JSON nesting is deeper than " + std::to_string(kMaxParametersDepth) +
                                      " levels, more than a save file holds");
        return false;
    }
    try {
        parameters = json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const json::exception& failure) {
        why = DamagedParametersReason(std::string("it is not JSON (") + failure.what() + ")");
        return false;
    }
    return true;
}

} // namespace

bool ReadPictureTextEntries(std::string_view png, std::vector<std::pair<std::string, std::string>>& entries,
                            std::string& error)
{
    unsigned libraryCode = 0;
    return ReadTextEntries(png, entries, error, libraryCode);
}

bool ReadCostumePicture(std::string_view png, CostumePictureTexts& texts, std::string& error,
                        PictureRefusal* refusal)
{
    const auto refuse = [&](PictureRefusal kind, std::string why) {
        if (refusal)
            *refusal = kind;
        error = std::move(why);
        return false;
    };
    if (refusal)
        *refusal = PictureRefusal::None;

    std::vector<std::pair<std::string, std::string>> entries;
    unsigned libraryCode = 0;
    std::string decoderError;
    if (!ReadTextEntries(png, entries, decoderError, libraryCode)) {
        // The library's words stay first; what they mean for a costume follows.
        std::string meaning;
        if (!HasPngSignature(png))
            meaning = NotPngReason(png);
        else if (libraryCode)
            meaning = DamagedTextReason(png, kMaxPictureTextBytes);
        return refuse(PictureRefusal::Unreadable, meaning.empty() ? decoderError : decoderError + ". " + meaning);
    }

    bool hasParameters = false, hasFlag = false, hasThumbnail = false;
    for (const auto& entry : entries) {
        hasParameters = hasParameters || entry.first == kParametersKeyword;
        hasFlag = hasFlag || entry.first == kAllowR15ModeKeyword;
        hasThumbnail = hasThumbnail || entry.first == kThumbnailKeyword;
    }
    if (!hasParameters || !hasFlag || !hasThumbnail)
        return refuse(PictureRefusal::Unreadable, std::string(kIncorrectFileFormat) + ": " +
                                                      MissingTextsReason(hasParameters, hasFlag, hasThumbnail));

    // Every occurrence is converted, in file order; the last one wins.
    json parameters;
    bool allowR15Mode = true;
    std::string thumbnail;
    for (auto& [keyword, text] : entries) {
        if (keyword == kParametersKeyword) {
            std::string why;
            if (!ConvertParameters(text, parameters, why))
                return refuse(PictureRefusal::BadText, why);
        } else if (keyword == kAllowR15ModeKeyword) {
            try {
                allowR15Mode = ParseFlagInteger(text) != 0;
            } catch (const std::logic_error& failure) { // invalid_argument, out_of_range
                return refuse(PictureRefusal::BadText, DamagedFlagReason(text, failure.what()));
            }
        } else if (keyword == kThumbnailKeyword) {
            thumbnail = std::move(text);
        }
    }

    // The characterKind rule now, so that parameters of the wrong type are
    // refused while the record is still untouched.
    json holder = json::object();
    const char* held = WithArticle(parameters);
    holder["costumeParameter"] = std::move(parameters);
    try {
        NormaliseCharacterKind(holder);
    } catch (const json::exception& failure) {
        return refuse(PictureRefusal::BadText, DamagedParametersReason(std::string("it holds ") + held +
                                                                       ", not an object (" + failure.what() + ")"));
    }

    // The thumbnail must be one the panels can show, by the thumbnail
    // decoder's own bounds: a slot whose picture cannot be shown is refused
    // here, as Transfer refuses one without a thumbnail. (Strict Base64 is
    // ASCII, so the text is UTF-8 too, as every save of the document needs.)
    std::string why;
    if (!DecodeThumbnail(thumbnail, why))
        return refuse(PictureRefusal::Unreadable, UnusableThumbnailReason(why));

    texts.parameters = std::move(holder["costumeParameter"]);
    texts.allowR15Mode = allowR15Mode;
    texts.thumbnail = std::move(thumbnail);
    return true;
}

void ApplyCostumePicture(json& record, CostumePictureTexts texts)
{
    // The first keyed access throws for a record of the wrong type before anything is stored.
    record["costumeParameter"] = std::move(texts.parameters);
    record["allowR15Mode"] = texts.allowR15Mode;
    record["base64ThumbnailImage"] = std::move(texts.thumbnail);
}

int ParseFlagInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsWhitespace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        throw std::invalid_argument("invalid stoi argument");
    std::int64_t value = 0;
    bool tooLarge = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t(INT_MAX) + 1) {
            tooLarge = true;
            value = std::int64_t(INT_MAX) + 1; // keep reading the digits, without overflowing
        }
    }
    if (tooLarge || (!negative && value > INT_MAX))
        throw std::out_of_range("stoi argument out of range");
    return static_cast<int>(negative ? -value : value);
}

std::string PictureFileName(const std::string& label)
{
    std::string name;
    name.reserve(label.size() + 4);
    for (std::size_t i = 0; i < label.size(); ++i) {
        const auto c = static_cast<unsigned char>(label[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') {
            name += '_';
        } else if (c == 0xC2 && i + 1 < label.size() && static_cast<unsigned char>(label[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(label[i + 1]) <= 0x9F) {
            name += '_'; // U+0080 to U+009F
            ++i;
        } else {
            name += static_cast<char>(c);
        }
    }
    return name + ".png";
}
