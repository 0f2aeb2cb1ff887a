// Writes the seed corpus of the fuzz targets from the project's own fixture
// builders:  make_fuzz_seeds FUZZ_CORPUS_FOLDER
// Seeds are kept small, so the fuzzers start from every shape of input quickly.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/savefile/SaveFile.h"
#include "core/picture/CostumePicture.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {

void Write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    // The folder is created before every write. The file is opened in binary mode and overwritten,
    // so NULs and raw bytes are kept.
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FUZZ_CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
    // The 4x4 quadrant PNG is reused by the base64, pngheader and picture seeds.
    const std::string smallPng = QuadrantPng(4, 4, red, green, blue, clear);

    const auto saves = root / "savefile";
    // The same record appears in the save seeds and in the costume picture built below.
    const json record = CostumeRecord({{"characterKind", 1}, {"height", 1.25}, {"colors", {1, 2, 3}}}, true,
                                      QuadrantPngBase64(2, 2, red, green, blue, clear));
    Write(saves, "one-slot.sav", SaveFileText(InnerDocument({{"Player000", record}}, 7)));
    Write(saves, "empty-dictionary.sav", SaveFileText(InnerDocument(json::object())));
    Write(saves, "null-dictionary.sav", SaveFileText(InnerDocument(nullptr)));
    // Names with multibyte UTF-8, an embedded NUL (kept by giving the length 8) and the empty
    // name. The version is set to -1.5.
    Write(saves, "odd-names.sav",
          SaveFileText(InnerDocument({{"Kost\xC3\xBCm \xE2\x98\x83", CostumeRecord({{"characterKind", {}}}, false)},
                                      {std::string("nul\0name", 8), CostumeRecord({})},
                                      {"", CostumeRecord({{"characterKind", json::array()}})}},
                                     -1.5)));
    // Written as raw outer JSON rather than through SaveFileText, so that values after the costume
    // entry and an extra outer member appear.
    Write(saves, "other-members.sav",
          json{{"keys", {"costume"}},
               {"values", {InnerDocument({{"a", record}}, true).dump(), 5, "x"}},
               {"extra", {{"n", nullptr}}}}
              .dump());
    // A version of 4294967297 does not fit in 32 bits, and "later" adds an inner member beyond the
    // version and dictionary.
    Write(saves, "inner-extras.sav",
          SaveFileText(json{{"saveFileVersion", 4294967297ull}, {"dictionary", {{"b", 1}}}, {"later", "\t\u00e9"}}));
    Write(saves, "not-costume.sav", json{{"keys", {"other"}}, {"values", {"{}"}}}.dump());
    // Hand-written escaping: the version uses exponent form, 1e2, and the key is an escaped
    // surrogate pair.
    Write(saves, "escapes.sav", "{\"keys\":[\"costume\"],\"values\":[\"{\\\"saveFileVersion\\\":1e2,"
                                "\\\"dictionary\\\":{\\\"\\\\ud83d\\\\ude00\\\":{}}}\"]}");

    // A record nested as deep as a load accepts (one level more is refused).
    const int nested = kMaxJsonDepth - 1;
    // The brackets are built as text and parsed by json::parse before SaveFileText writes the
    // document.
    Write(saves, "deepest.sav",
          SaveFileText(json::parse("{\"saveFileVersion\":1,\"dictionary\":{\"a\":" + std::string(nested, '[') +
                                   std::string(nested, ']') + "}}")));

    const auto base64 = root / "base64";
    // Lengths 0 to 3 give each padding case: no text, two '=', one '=', and none.
    Write(base64, "empty", "");
    Write(base64, "one", "a");
    Write(base64, "two", "ab");
    Write(base64, "three", "abc");
    Write(base64, "png", smallPng);

    const auto header = root / "pngheader";
    Write(header, "small.png", smallPng);
    Write(header, "thumbnail.png", QuadrantPng(200, 320, red, green, blue, clear));
    // A picture 4097 pixels wide and 1 high, so the header seeds include a size of very different
    // sides.
    Write(header, "wide.png", QuadrantPng(4097, 1, red, green, blue, clear));

    const auto pictures = root / "picture";
    std::string picture, error;
    // A failed build prints its error and exits with 1; the seeds written before it remain.
    if (!BuildCostumePicture(smallPng, record, picture, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Write(pictures, "costume.png", picture);
    Write(pictures, "plain.png", smallPng);
    // Picture keywords with unusual contents: parameters "null", allowR15Mode " -7x", a short
    // thumbnail, and an unrelated text chunk.
    Write(pictures, "odd-texts.png",
          PngWithChunksAtEnd({ZtxtChunk(kParametersKeyword, "null"), TextChunk(kAllowR15ModeKeyword, " -7x"),
                              ZtxtChunk(kThumbnailKeyword, "AAAA"), TextChunk("other", "text")}));
    // Parameters with an array where characterKind appears elsewhere as a number, deeply nested
    // arrays, and no thumbnail chunk.
    Write(pictures, "bad-parameters.png",
          PngWithChunksAtEnd({ZtxtChunk(kParametersKeyword, "{\"characterKind\":[],\"a\":[[{}]]}"),
                              ZtxtChunk(kAllowR15ModeKeyword, "1")}));
    // The deepest parameters a picture may carry: stored in a slot, they make
    // the deepest save file a load accepts.
    const std::string deepest = "{\"a\":" + std::string(kMaxParametersDepth - 1, '[') +
                                std::string(kMaxParametersDepth - 1, ']') + "}";
    // An empty thumbnail text stored beside the deepest parameters.
    Write(pictures, "deepest-parameters.png",
          PngWithChunksAtEnd({ZtxtChunk(kParametersKeyword, deepest), ZtxtChunk(kAllowR15ModeKeyword, "1"),
                              ZtxtChunk(kThumbnailKeyword, "")}));
    return 0;
}
