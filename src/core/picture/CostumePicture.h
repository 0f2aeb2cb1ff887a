#pragma once

// Costume pictures: ordinary PNGs that carry a slot's parameters, its
// allowR15Mode flag and its thumbnail in three zTXt chunks. Plain functions
// over bytes and JSON values, shared by the window, the command line and the
// fuzzers; nothing here touches a file or a window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <lodepng.h>
#include <nlohmann/json.hpp>

inline constexpr const char* kParametersKeyword = "cPRp";
inline constexpr const char* kAllowR15ModeKeyword = "rJHo";
inline constexpr const char* kThumbnailKeyword = "tMNl";

inline constexpr const char* kIncorrectFileFormat = "Incorrect File Format";

// Limits for pictures from outside. A costume picture is a small thumbnail with
// three short texts; these leave room for far more and stop a hostile file
// before it can take the editor's memory or time.
inline constexpr std::uint64_t kMaxPicturePixels = 16ull * 1024 * 1024; // 4096 x 4096
inline constexpr std::size_t kMaxPictureTextBytes = 64u * 1024 * 1024;  // inflated, all chunks together
inline constexpr std::size_t kMaxPictureTextChunks = 4096;
// A costume picture file is read whole; a larger one is refused from its size
// alone, before a byte is read. Used by every reader of picture files.
inline constexpr std::uint64_t kMaxPictureFileBytes = 64ull * 1024 * 1024;
// Compressed image data beyond what the header's pixels can need, by this
// factor plus kImageDataSlackBytes, is refused before it is decoded. No
// encoder comes near it: deflate's worst case adds a few bytes per 64 KiB.
inline constexpr std::uint64_t kImageDataExpansion = 2;
inline constexpr std::uint64_t kImageDataSlackBytes = 64 * 1024;

// The parameters sit three levels deep in the save file (document, dictionary,
// record); deeper parameters would make the saved file one that no load accepts.
inline constexpr int kMaxParametersDepth = 509;

// Deepest nesting of arrays and objects in a JSON text, counted without
// parsing it, so that a hostile text is refused before a value is built.
int JsonNestingDepth(std::string_view text);

// ---- Writing a costume picture ----

// A base image decoded by the PNG library, with the state that read it: the
// picture is that same state encoding the pixels again, so it keeps what the
// library kept of the base image.
struct BaseImage
{
    lodepng::State state;
    std::vector<unsigned char> pixels; // 8-bit RGBA
    unsigned width = 0;
    unsigned height = 0;
};

// False with `error` ("Decoder Error: ...") when the PNG library refuses the bytes.
bool DecodeBaseImage(std::string_view basePng, BaseImage& image, std::string& error);

// Encodes the picture of a costume record (which is not changed): the pixels
// of `image`, then the zTXt chunks "cPRp" (the parameters with the
// characterKind rule applied, compact JSON), "rJHo" ("1" or "0") and "tMNl"
// (Base64 of `basePng`). Throws the JSON library's error for a record that is
// not an object, parameters that are not an object or hold text that is not
// UTF-8, or an allowR15Mode that is not a boolean. False with `error`
// ("Encoder Error: ...") when the PNG library refuses.
bool EncodeCostumePicture(BaseImage& image, std::string_view basePng, const nlohmann::json& record,
                          std::string& picture, std::string& error);

// Both steps: base PNG and record in, picture bytes out.
bool BuildCostumePicture(std::string_view basePng, const nlohmann::json& record, std::string& picture,
                         std::string& error);

// ---- Reading a costume picture ----

// The tEXt and zTXt entries of a PNG in file order (iTXt is not read), each
// keyword and text up to its first zero byte. False with `error`
// ("Decoder Error: ...") when the PNG library refuses the file or it passes
// one of the limits above; nothing is allocated for a refused picture size.
bool ReadPictureTextEntries(std::string_view png, std::vector<std::pair<std::string, std::string>>& entries,
                            std::string& error);

// The three values a costume picture carries, checked and ready to store.
struct CostumePictureTexts
{
    nlohmann::json parameters; // an object, characterKind rule applied
    bool allowR15Mode = true;
    std::string thumbnail; // Base64 text, used unchanged
};

// How a picture was refused, which the window shows under different captions.
enum class PictureRefusal
{
    None,
    Unreadable, // no costume can be read from it: not a PNG, a damaged PNG, texts missing, a thumbnail that
                // cannot be shown
    BadText,    // a costume text is there but does not convert: parameters that are not JSON or not an
                // object, a flag without a number
};

// Reads and checks the three values; every one must be there, convert, and
// the thumbnail must be a picture the thumbnail decoder shows. False with
// `error` set to the text to show, the same in the window and costume-tool:
// the decoder's "Decoder Error: ..." or "Incorrect File Format" where those
// apply, followed by what is wrong in plain words (what a file that is not a
// PNG is, which texts are missing, which is damaged and how). Texts that do
// not convert are refused with the library's words beside the reason ("invalid
// stoi argument", the JSON parse error). `refusal`, when given, says which
// kind. When a keyword repeats, every occurrence is converted and the last one
// wins. Throws nothing but std::bad_alloc.
bool ReadCostumePicture(std::string_view png, CostumePictureTexts& texts, std::string& error,
                        PictureRefusal* refusal = nullptr);

// Stores the values in a record: costumeParameter, allowR15Mode and
// base64ThumbnailImage; other members stay. Throws the JSON library's type
// error, before changing anything, for a record that is neither an object nor null.
void ApplyCostumePicture(nlohmann::json& record, CostumePictureTexts texts);

// The integer rule of "rJHo": leading whitespace, an optional sign, decimal
// digits up to the first non-digit. Throws std::invalid_argument("invalid stoi
// argument") without digits, std::out_of_range("stoi argument out of range")
// beyond 32 bits.
int ParseFlagInteger(const std::string& text);

// The default name offered for an export: the slot's label with ".png", and
// '/', '\\' and control characters replaced by '_'. UTF-8 in and out.
std::string PictureFileName(const std::string& label);
