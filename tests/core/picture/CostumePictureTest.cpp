/*
 * Tests how a costume record becomes a PNG and is read back. BuildCostumePicture takes a base
 * picture and a record and writes three zTXt texts: cPRp holds costumeParameter, rJHo holds
 * allowR15Mode as 0 or 1, and tMNl holds the base picture in Base64. ReadPictureTextEntries and
 * ReadCostumePicture read those texts back under size limits, and ApplyCostumePicture stores the
 * read values in a record. The helpers build and take apart PNG chunks, so each test can pin down
 * the exact bytes the code writes or must refuse.
 */
#include <gtest/gtest.h>

#include <lodepng.h>

#include "core/savefile/SaveFile.h"
#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "support/Fixtures.h"

using nlohmann::json;

namespace {
// The base picture for every export. Two of its four colours are not fully opaque, so a pixel
// comparison also covers alpha.
const std::string kBasePng = QuadrantPng(8, 6, {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {1, 2, 3, 0});
// Thumbnail texts the thumbnail decoder shows.
const std::string kThumbnail = QuadrantPngBase64(2, 2, {1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255});
// Differs from kThumbnail only in width, so a test can tell which thumbnail text won.
const std::string kOtherThumbnail =
    QuadrantPngBase64(4, 2, {1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255});

std::string Base64Of(const std::string& bytes)
{
    // EncodeBase64 takes a 32-bit length, which is enough for the small pictures used here.
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
}

std::vector<unsigned char> Pixels(const std::string& png)
{
    std::vector<unsigned char> pixels;
    unsigned width = 0, height = 0;
    // lodepng::decode without colour arguments gives 8-bit RGBA, so two pictures compare equal by
    // pixels even when their encodings differ; the width and height are dropped.
    EXPECT_EQ(lodepng::decode(pixels, width, height, reinterpret_cast<const unsigned char*>(png.data()), png.size()),
              0u);
    return pixels;
}

std::string Build(const json& record)
{
    std::string picture, error;
    // The error text is printed only when the build fails, and the test then carries on with
    // whatever picture holds.
    EXPECT_TRUE(BuildCostumePicture(kBasePng, record, picture, error)) << error;
    return picture;
}

// The text of a zTXt chunk: keyword, zero, method 0, zlib stream.
std::pair<std::string, std::string> ZtxtContent(const std::string& data)
{
    // The byte after the keyword's terminating zero is the compression method, which must be 0.
    // The zlib stream starts two bytes after the zero.
    const std::size_t zero = data.find('\0');
    EXPECT_EQ(data.at(zero + 1), '\0');
    return {data.substr(0, zero), ZlibDecompress(data.substr(zero + 2))};
}

// What ReadCostumePicture refused with, or "" when it accepted.
std::string Refusal(const std::string& png)
{
    CostumePictureTexts texts;
    std::string error;
    // Only the error text matters here, so the read texts are dropped.
    return ReadCostumePicture(png, texts, error) ? std::string() : error;
}

std::string WithTexts(const std::string& parameters, const std::string& flag, const std::string& thumbnail = kThumbnail)
{
    // The default thumbnail lets tests vary just the parameters text or the flag text.
    return PngWithChunksAtEnd({ZtxtChunk("cPRp", parameters), ZtxtChunk("rJHo", flag), ZtxtChunk("tMNl", thumbnail)});
}
} // namespace

TEST(CostumePicture, ExportHoldsThePixelsAndExactlyThreeZtxtChunksAfterTheImageData)
{
    // The record's base64ThumbnailImage is not exported: tMNl carries the Base64 of the base
    // picture, as checked below. The hair value holds non-ASCII UTF-8 bytes that must come out
    // unchanged.
    const json record = {{"allowR15Mode", false},
                         {"base64ThumbnailImage", "old"},
                         {"costumeParameter", {{"hair", "\xC3\xA9t\xC3\xA9"}, {"size", 1.5}}}};
    const json before = record;
    const std::string picture = Build(record);
    // Building reads the record without filling in characterKind on it.
    EXPECT_EQ(record, before);

    const std::vector<PngChunkView> chunks = PngChunks(picture);
    std::vector<std::string> types;
    for (const PngChunkView& chunk : chunks)
        types.push_back(chunk.type);
    ASSERT_GE(types.size(), 6u);
    EXPECT_EQ(types.front(), "IHDR");
    // The three texts sit between the last IDAT and IEND, in the order cPRp, rJHo, tMNl.
    EXPECT_EQ(std::vector<std::string>(types.end() - 5, types.end()),
              (std::vector<std::string>{"IDAT", "zTXt", "zTXt", "zTXt", "IEND"}));
    // No tEXt or iTXt chunk appears anywhere in the output.
    for (const std::string& type : types)
        EXPECT_TRUE(type != "tEXt" && type != "iTXt") << type;

    // chunks.size() - 4 is the first of the three zTXt chunks, since the last chunk is IEND.
    const std::size_t first = chunks.size() - 4;
    // The parameters are dumped compactly with keys sorted, so the added characterKind 0 comes
    // first and 1.5 keeps its decimal form.
    EXPECT_EQ(ZtxtContent(chunks[first].data),
              std::make_pair(std::string("cPRp"), std::string("{\"characterKind\":0,\"hair\":\"\xC3\xA9t\xC3\xA9\","
                                                              "\"size\":1.5}")));
    EXPECT_EQ(ZtxtContent(chunks[first + 1].data), std::make_pair(std::string("rJHo"), std::string("0")));
    EXPECT_EQ(ZtxtContent(chunks[first + 2].data), std::make_pair(std::string("tMNl"), Base64Of(kBasePng)));
    // Decoded pixels must match the base picture exactly, including the fully transparent
    // quadrant.
    EXPECT_EQ(Pixels(picture), Pixels(kBasePng));
}

TEST(CostumePicture, CharacterKindRuleAndFlagApplyToTheExportOnly)
{
    // Null parameters, and a kind that is null, an empty object or an empty array, export as
    // {"characterKind":0}. A number, a string or a non-empty object is exported as it stands.
    const std::pair<json, std::string> cases[] = {
        {json::object(), "{\"characterKind\":0}"},
        {{{"characterKind", nullptr}}, "{\"characterKind\":0}"},
        {{{"characterKind", json::object()}}, "{\"characterKind\":0}"},
        {{{"characterKind", json::array()}}, "{\"characterKind\":0}"},
        {nullptr, "{\"characterKind\":0}"},
        {{{"characterKind", 5}}, "{\"characterKind\":5}"},
        {{{"characterKind", "x"}}, "{\"characterKind\":\"x\"}"},
        {{{"characterKind", {{"a", 1}}}}, "{\"characterKind\":{\"a\":1}}"},
    };
    for (const auto& [parameters, exported] : cases) {
        const json record = {{"allowR15Mode", true}, {"costumeParameter", parameters}};
        const std::vector<PngChunkView> chunks = PngChunks(Build(record));
        EXPECT_EQ(ZtxtContent(chunks[chunks.size() - 4].data).second, exported) << parameters.dump();
        // allowR15Mode true is written as the text 1.
        EXPECT_EQ(ZtxtContent(chunks[chunks.size() - 3].data).second, "1");
    }
}

TEST(CostumePicture, ExportRefusalsLeaveTheRecordAlone)
{
    // Errors in the record are thrown as json exceptions rather than returned. The cases are a
    // non-boolean or missing flag, parameters that are not an object, text that cannot be dumped
    // as UTF-8, and a record that is not an object.
    const std::pair<json, std::string> cases[] = {
        {{{"allowR15Mode", 1}, {"costumeParameter", json::object()}}, "type must be boolean, but is number"},
        {{{"costumeParameter", json::object()}}, "type must be boolean, but is null"},
        {{{"allowR15Mode", true}, {"costumeParameter", {1, 2}}}, "cannot use operator[] with a string argument with array"},
        {{{"allowR15Mode", true}, {"costumeParameter", {{"name", "\xFF"}}}}, "invalid UTF-8 byte"},
        {json::array({1}), "cannot use operator[] with a string argument with array"},
    };
    for (const auto& [record, message] : cases) {
        const json before = record;
        std::string picture, error;
        try {
            BuildCostumePicture(kBasePng, record, picture, error);
            // The record is dumped with invalid bytes replaced, so printing the failure cannot
            // itself throw.
            ADD_FAILURE() << "accepted " << record.dump(-1, ' ', false, json::error_handler_t::replace);
        } catch (const json::exception& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_EQ(record, before);
        // No partial picture is written when building throws.
        EXPECT_TRUE(picture.empty());
    }

    std::string picture, error;
    // A base that is not a PNG is reported by returning false, with the decoder's message after
    // the prefix.
    EXPECT_FALSE(BuildCostumePicture("not a png", {{"allowR15Mode", true}}, picture, error));
    // rfind from position 0 checks that the error starts with the prefix.
    EXPECT_EQ(error.rfind("Decoder Error: ", 0), 0u) << error;
}

TEST(CostumePicture, ExportedPictureReadsBackTheSameValues)
{
    // The parameters already hold a kind, so nothing is added and the read parameters equal the
    // written ones. The nested null and number check that arrays keep every element type.
    const json parameters = {{"characterKind", 3}, {"layers", {{{"c", "#fff"}}, nullptr, 2}}};
    for (const bool flag : {true, false}) {
        CostumePictureTexts texts;
        std::string error;
        ASSERT_TRUE(ReadCostumePicture(Build({{"allowR15Mode", flag}, {"costumeParameter", parameters}}), texts, error))
            << error;
        EXPECT_EQ(texts.parameters, parameters);
        EXPECT_EQ(texts.allowR15Mode, flag);
        // The thumbnail read back is the Base64 of the base picture, not anything taken from the
        // record.
        EXPECT_EQ(texts.thumbnail, Base64Of(kBasePng));
    }
}

TEST(CostumePicture, TextEntriesAreReadInFileOrderFromTextAndZtxtOnly)
{
    struct Case
    {
        const char* name;
        std::string png;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // Each case lists the expected keyword and text pairs in chunk order. tEXt and zTXt are read
    // alike, and iTXt is skipped whether compressed or not. A text ends at its first zero byte,
    // both in a tEXt chunk and in a decompressed zTXt stream.
    const Case cases[] = {
        {"tEXt and zTXt mixed",
         PngWithChunksAtEnd({TextChunk("cPRp", "{}"), ZtxtChunk("rJHo", "0"), TextChunk("tMNl", "QQ==")}),
         {{"cPRp", "{}"}, {"rJHo", "0"}, {"tMNl", "QQ=="}}},
        {"iTXt ignored, compressed or not",
         PngWithChunksAtEnd({ItxtChunk("cPRp", "[1]"), TextChunk("a", "1"),
                             ItxtChunkOfZlib("rJHo", ZlibCompress("abc")), ZtxtChunk("b", "2")}),
         {{"a", "1"}, {"b", "2"}}},
        {"texts before the image data come first",
         [] {
             // Rebuilds a picture with a zTXt chunk placed right after IHDR, so one text precedes
             // the image data and one follows it.
             std::vector<PngChunkView> parts = PngChunks(PngWithChunksAtEnd({TextChunk("late", "2")}));
             std::vector<std::string> chunks;
             for (const PngChunkView& part : parts) {
                 chunks.push_back(PngChunk(part.type, part.data));
                 if (part.type == "IHDR")
                     chunks.push_back(ZtxtChunk("early", "1"));
             }
             return PngFromChunks(chunks);
         }(),
         {{"early", "1"}, {"late", "2"}}},
        {"text up to its first zero byte",
         PngWithChunksAtEnd({PngChunk("tEXt", std::string("k\0ab\0cd", 7)), ZtxtChunk("z", std::string("x\0y", 3))}),
         {{"k", "ab"}, {"z", "x"}}},
        {"no texts", PngWithChunksAtEnd({}), {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string error;
        ASSERT_TRUE(ReadPictureTextEntries(c.png, entries, error)) << c.name << ": " << error;
        EXPECT_EQ(entries, c.entries) << c.name;
    }
}

TEST(CostumePicture, PicturesOfEveryColourTypeDepthAndInterlaceAreRead)
{
    // A range of colour types and bit depths, sizes including odd ones and one of 64000 pixels,
    // each written with and without Adam7 interlacing.
    const std::tuple<LodePNGColorType, unsigned> modes[] = {
        {LCT_GREY, 1}, {LCT_GREY, 4}, {LCT_GREY, 16}, {LCT_RGB, 8},        {LCT_RGB, 16},
        {LCT_PALETTE, 2}, {LCT_PALETTE, 8}, {LCT_GREY_ALPHA, 8}, {LCT_RGBA, 8}, {LCT_RGBA, 16},
    };
    const std::pair<unsigned, unsigned> sizes[] = {{1, 1}, {13, 7}, {9, 17}, {200, 320}};
    for (const auto& [type, depth] : modes)
        for (const auto& [width, height] : sizes)
            for (const unsigned interlace : {0u, 1u}) {
                lodepng::State state;
                // Without auto_convert set to 0, lodepng would choose its own colour type and
                // depth, and the declared mode would not be tested.
                state.encoder.auto_convert = 0;
                state.info_png.color.colortype = type;
                state.info_png.color.bitdepth = depth;
                state.info_png.interlace_method = interlace;
                // A palette of depth d gets 2^d grey entries, all opaque. Entry 0 is opaque black,
                // which the pixels below use.
                if (type == LCT_PALETTE)
                    for (unsigned i = 0; i < (1u << depth); ++i)
                        lodepng_palette_add(&state.info_png.color, i, i, i, 255);
                // lodepng_add_text writes uncompressed tEXt chunks.
                lodepng_add_text(&state.info_png, "cPRp", "{}");
                lodepng_add_text(&state.info_png, "rJHo", "0");
                lodepng_add_text(&state.info_png, "tMNl", kThumbnail.c_str());
                std::vector<unsigned char> pixels(std::size_t(width) * height * 4, 0);
                for (std::size_t i = 3; i < pixels.size(); i += 4)
                    pixels[i] = 255; // opaque black, which every palette holds
                std::vector<unsigned char> png;
                ASSERT_EQ(lodepng::encode(png, pixels, width, height, state), 0u);

                CostumePictureTexts texts;
                std::string error;
                EXPECT_TRUE(ReadCostumePicture(std::string(png.begin(), png.end()), texts, error))
                    << type << "/" << depth << " " << width << "x" << height << " interlace " << interlace << ": "
                    << error;
                // rJHo was 0, so the flag reads false.
                EXPECT_FALSE(texts.allowR15Mode);
            }
}

TEST(CostumePicture, KeywordsConvertLastOneWinsAndAbsentOnesTakeDefaults)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> chunks;
        json parameters;
        bool flag;
        std::string thumbnail;
    };
    // When a keyword repeats, its last occurrence is used, whatever chunk type it came in.
    // Keywords match case-sensitively, so cprp is ignored. Null parameters become an object, and
    // as on export an empty kind becomes 0 while [0] is kept. Any non-zero flag text, such as 7,
    // reads as true.
    const Case cases[] = {
        {"repeated keywords",
         {ZtxtChunk("cPRp", "{\"a\":1}"), ZtxtChunk("rJHo", "0"), TextChunk("tMNl", kThumbnail),
          TextChunk("cPRp", "{\"b\":2}"), ZtxtChunk("rJHo", "1"), ZtxtChunk("tMNl", kOtherThumbnail)},
         {{"b", 2}, {"characterKind", 0}},
         true,
         kOtherThumbnail},
        {"other keywords beside them",
         {TextChunk("Title", "x"), ZtxtChunk("cprp", "[]"), ZtxtChunk("cPRp", "{}"), ZtxtChunk("rJHo", "0"),
          ZtxtChunk("tMNl", kThumbnail)},
         {{"characterKind", 0}},
         false,
         kThumbnail},
        {"null parameters", {ZtxtChunk("cPRp", "null"), ZtxtChunk("rJHo", "0"), TextChunk("tMNl", kThumbnail)},
         {{"characterKind", 0}}, false, kThumbnail},
        {"kind kept", {ZtxtChunk("cPRp", "{\"characterKind\":[0]}"), TextChunk("rJHo", "7"), TextChunk("tMNl", kThumbnail)},
         {{"characterKind", {0}}}, true, kThumbnail},
    };
    for (const Case& c : cases) {
        CostumePictureTexts texts;
        std::string error;
        ASSERT_TRUE(ReadCostumePicture(PngWithChunksAtEnd(c.chunks), texts, error)) << c.name << ": " << error;
        EXPECT_EQ(texts.parameters, c.parameters) << c.name;
        EXPECT_EQ(texts.allowR15Mode, c.flag) << c.name;
        EXPECT_EQ(texts.thumbnail, c.thumbnail) << c.name;
    }
}

TEST(CostumePicture, FewerThanThreeTextEntriesIsTheWrongFormat)
{
    // An iTXt tMNl counts as missing, so the last case is refused as well.
    const std::vector<std::string> cases[] = {
        {},
        {ZtxtChunk("cPRp", "{}")},
        {ZtxtChunk("cPRp", "{}"), TextChunk("rJHo", "1")},
        {ZtxtChunk("cPRp", "{}"), TextChunk("rJHo", "1"), ItxtChunk("tMNl", kThumbnail)},
    };
    // The words that follow say which texts are missing (see PictureReasonsTest).
    for (const auto& chunks : cases)
        EXPECT_EQ(Refusal(PngWithChunksAtEnd(chunks)).rfind("Incorrect File Format: ", 0), 0u) << chunks.size();
}

TEST(CostumePicture, FlagTextFollowsTheIntegerRule)
{
    // The flag text is converted as std::stoi does. Leading white space and a sign are accepted,
    // and conversion stops at the first non-digit, so 3abc gives 3 and 0x1 gives 0. Any non-zero
    // value is true. Text with no digits, or outside the int range, is refused.
    const std::pair<std::string, std::string> cases[] = {
        {"1", "true"},
        {"0", "false"},
        {" 7", "true"},
        {"\t\n-0", "false"},
        {"-2", "true"},
        {"+0", "false"},
        {"3abc", "true"},
        {"0x1", "false"},
        {"2147483647", "true"},
        {"-2147483648", "true"},
        {"abc", "invalid stoi argument"},
        {"", "invalid stoi argument"},
        {"-", "invalid stoi argument"},
        {" +x", "invalid stoi argument"},
        {"2147483648", "stoi argument out of range"},
        {"-2147483649", "stoi argument out of range"},
        {"99999999999999999999999999", "stoi argument out of range"},
    };
    for (const auto& [text, expected] : cases) {
        CostumePictureTexts texts;
        std::string error, outcome;
        // On refusal, outcome is the part of the error inside its last parentheses, where the
        // conversion error text is quoted.
        if (ReadCostumePicture(WithTexts("{}", text), texts, error))
            outcome = texts.allowR15Mode ? "true" : "false";
        else if (error.size() > 2 && error.back() == ')')
            outcome = error.substr(error.rfind('(') + 1, error.size() - error.rfind('(') - 2);
        EXPECT_EQ(outcome, expected) << '"' << text << "\" " << error;
    }
}

TEST(CostumePicture, TextsThatDoNotConvertAreRefusedWithTheLibraryTextBeside)
{
    // The parser accepts no comments, so a trailing // note is a parse error like truncated JSON.
    // Parameters that are not objects are refused with the operator[] type error that names their
    // type.
    const std::pair<std::string, std::string> cases[] = {
        {WithTexts("{\"a\":", "1"), "[json.exception.parse_error.101]"},
        {WithTexts("{} // note", "1"), "[json.exception.parse_error.101]"},
        {WithTexts("[1,2]", "1"), "cannot use operator[] with a string argument with array"},
        {WithTexts("\"text\"", "1"), "cannot use operator[] with a string argument with string"},
        {WithTexts("12", "1"), "cannot use operator[] with a string argument with number"},
        {WithTexts("true", "1"), "cannot use operator[] with a string argument with boolean"},
        // text that is not UTF-8 is not Base64 either, which every save of the document needs
        {WithTexts("{}", "1", "QQ\xFF="), "(tMNl) cannot be shown: it is not Base64"},
        // an earlier occurrence is converted too, although a later one would win
        {PngWithChunksAtEnd({ZtxtChunk("rJHo", "x"), ZtxtChunk("rJHo", "1"), ZtxtChunk("cPRp", "{}"),
                             ZtxtChunk("tMNl", kThumbnail)}),
         "invalid stoi argument"},
    };
    for (const auto& [png, message] : cases) {
        const std::string refused = Refusal(png);
        EXPECT_NE(refused.find(message), std::string::npos) << message << " / " << refused;
    }
}

TEST(CostumePicture, ParametersNestedBeyondWhatASaveFileAcceptsAreRefused)
{
    // nested(n) wraps an object in n-1 arrays, giving n levels. Both refused texts add one level
    // beyond kMaxParametersDepth, once with an outer object and once with an outer array.
    const auto nested = [](int levels) {
        return std::string(levels - 1, '[') + "{\"characterKind\":1}" + std::string(levels - 1, ']');
    };
    EXPECT_NE(Refusal(WithTexts("{\"a\":" + nested(kMaxParametersDepth), "1")).find("nesting"), std::string::npos);
    EXPECT_NE(Refusal(WithTexts("[" + nested(kMaxParametersDepth) + "]", "1")).find("nesting"), std::string::npos);
    // brackets inside strings do not count
    EXPECT_EQ(Refusal(WithTexts("{\"a\":\"" + std::string(5000, '[') + "\\\"\"}", "1")), "");

    // The deepest accepted parameters still make a save file that loads.
    CostumePictureTexts texts;
    std::string error;
    // An object around nested(kMaxParametersDepth - 1) reaches exactly kMaxParametersDepth levels
    // and is accepted.
    ASSERT_TRUE(ReadCostumePicture(WithTexts("{\"a\":" + nested(kMaxParametersDepth - 1) + "}", "1"), texts, error));
    json record = json::object();
    ApplyCostumePicture(record, texts);
    // The record is placed under Player000 in the document built by InnerDocument, and that
    // document's dump must parse again with ParseJsonText.
    const json inner = InnerDocument({{"Player000", record}});
    EXPECT_NO_THROW(ParseJsonText(inner.dump()));
}

TEST(CostumePicture, HostilePicturesAreRefusedWithAReason)
{
    // A real zlib stream that inflates to 15 MB of zeros, used to test the limits on decompressed
    // text.
    const std::string fifteenMegabytes = ZlibOfZeros(15u << 20);
    ASSERT_EQ(ZlibDecompress(fifteenMegabytes).size(), 15u << 20); // the builder makes real streams
    const std::string picture = WithTexts("{}", "1");
    // rfind finds the type field of the last zTXt chunk, the one holding tMNl, and the offsets
    // below count from there.
    const std::size_t lastText = picture.rfind("zTXt");

    struct Case
    {
        const char* name;
        std::string png;
        std::string reason;
    };
    // Each hostile picture must be refused with the given start of the error. The text limit also
    // counts the decompressed bytes of iTXt chunks, though their texts are never read, and six 15
    // MB texts exceed 64 MB. The compressed image size is summed over all IDAT chunks, so 100
    // chunks of 1000 bytes report 100000.
    std::vector<Case> cases = {
        {"header claiming 100000 x 100000",
         PngFromChunks({IhdrChunk(100000, 100000), PngChunk("IDAT", ZlibOfZeros(100)), PngChunk("IEND", "")}),
         "Decoder Error: the picture declares 100000 x 100000 pixels, more than 16 megapixels"},
        {"texts of 15 MB each", [&] {
             std::vector<std::string> chunks;
             for (int i = 0; i < 6; ++i)
                 chunks.push_back(ZtxtChunkOfZlib("t" + std::to_string(i), fifteenMegabytes));
             return PngWithChunksAtEnd(chunks);
         }(),
         "Decoder Error: the texts of the picture hold more than 64 MB"},
        {"iTXt of 15 MB each", [&] {
             std::vector<std::string> chunks;
             for (int i = 0; i < 6; ++i)
                 chunks.push_back(ItxtChunkOfZlib("t" + std::to_string(i), fifteenMegabytes));
             return PngWithChunksAtEnd(chunks);
         }(),
         "Decoder Error: the texts of the picture hold more than 64 MB"},
        {"one text inflating to 256 MB", PngWithChunksAtEnd({ZtxtChunkOfZlib("cPRp", ZlibOfZeros(256u << 20))}),
         std::string("Decoder Error: ") + lodepng_error_text(112)},
        {"image data inflating to 8 MB",
         PngFromChunks({IhdrChunk(1, 1), PngChunk("IDAT", ZlibOfZeros(8u << 20)), PngChunk("IEND", "")}),
         std::string("Decoder Error: ") + lodepng_error_text(91)},
        {"compressed image data far beyond a 1 x 1 header",
         PngFromChunks({IhdrChunk(1, 1), PngChunk("IDAT", std::string(200000, 'x')), PngChunk("IEND", "")}),
         "Decoder Error: the picture holds 200000 bytes of compressed image data, far more than 1 x 1 pixels need"},
        {"the same spread over many chunks", [] {
             std::vector<std::string> chunks = {IhdrChunk(16, 16)};
             for (int i = 0; i < 100; ++i)
                 chunks.push_back(PngChunk("IDAT", std::string(1000, 'x')));
             chunks.push_back(PngChunk("IEND", ""));
             return PngFromChunks(chunks);
         }(),
         "Decoder Error: the picture holds 100000 bytes of compressed image data, far more than 16 x 16 pixels need"},
        {"thousands of text chunks", [] {
             std::vector<std::string> chunks(kMaxPictureTextChunks + 1, TextChunk("k", ""));
             return PngWithChunksAtEnd(chunks);
         }(),
         "Decoder Error: the picture holds more than 4096 text chunks"},
        {"bad CRC", [&] {
             std::string png = picture;
             // Flipping 0x20 changes the keyword byte six bytes past the type field, the third
             // byte of the keyword, without updating the chunk's CRC.
             png[lastText + 6] ^= 0x20; // a byte of the last text's keyword
             return png;
         }(),
         std::string("Decoder Error: ") + lodepng_error_text(57)},
        {"truncated", picture.substr(0, lastText + 20), "Decoder Error: "},
        {"empty", "", std::string("Decoder Error: ") + lodepng_error_text(48)},
        {"not a PNG", "GIF89a", "Decoder Error: "},
    };
    for (const Case& c : cases) {
        CostumePictureTexts texts;
        // A refused read must not write to the texts, so a preset value is checked afterwards.
        texts.thumbnail = "untouched";
        std::string error;
        EXPECT_FALSE(ReadCostumePicture(c.png, texts, error)) << c.name;
        // Only the start of the error is compared, since some reasons are followed by more text.
        EXPECT_EQ(error.substr(0, c.reason.size()), c.reason) << c.name;
        EXPECT_EQ(texts.thumbnail, "untouched") << c.name;
    }
}

TEST(CostumePicture, TextsJustUnderTheLimitsAreRead)
{
    // Four texts of 15 MB stay under the sum; the picture is accepted.
    const std::string fifteenMegabytes = ZlibOfZeros(15u << 20);
    std::vector<std::string> chunks;
    // Four texts give 60 MB decompressed, under the 64 MB sum that six such texts exceeded.
    for (int i = 0; i < 4; ++i)
        chunks.push_back(ZtxtChunkOfZlib("t" + std::to_string(i), fifteenMegabytes));
    std::vector<std::pair<std::string, std::string>> entries;
    std::string error;
    EXPECT_TRUE(ReadPictureTextEntries(PngWithChunksAtEnd(chunks), entries, error)) << error;
    EXPECT_EQ(entries.size(), 4u);
}

TEST(CostumePicture, ApplyingStoresTheThreeMembersAndKeepsTheRest)
{
    CostumePictureTexts texts;
    texts.parameters = {{"characterKind", 2}};
    texts.allowR15Mode = false;
    texts.thumbnail = "QQ==";
    // costumeParameter is replaced as a whole, so x is dropped. Members the texts do not cover,
    // such as extra, stay.
    json record = {{"allowR15Mode", true}, {"costumeParameter", {{"x", 1}}}, {"extra", {1, 2}}};
    ApplyCostumePicture(record, texts);
    EXPECT_EQ(record, json({{"allowR15Mode", false},
                            {"base64ThumbnailImage", "QQ=="},
                            {"costumeParameter", {{"characterKind", 2}}},
                            {"extra", {1, 2}}}));

    json wrong = json::array({1});
    // A record that is not an object is refused with json::type_error and left unchanged.
    EXPECT_THROW(ApplyCostumePicture(wrong, texts), json::type_error);
    EXPECT_EQ(wrong, json::array({1}));
}

TEST(CostumePicture, DefaultFileNameReplacesSeparatorsAndControlCharacters)
{
    // Slashes, backslashes and control bytes, including NUL and DEL, each become an underscore,
    // and .png is appended. The two-byte sequence at the start of the fourth label also becomes a
    // single underscore, while the later multibyte sequence is kept. The third label is built with
    // an explicit length so that its zero byte is included.
    const std::pair<std::string, std::string> cases[] = {
        {"Player000", "Player000.png"},
        {"a/b\\c", "a_b_c.png"},
        {std::string("t\tn\nz\0e\x7F", 8), "t_n_z_e_.png"},
        {"\xC2\x85x\xC3\xA9", "_x\xC3\xA9.png"},
        {"", ".png"},
    };
    for (const auto& [label, name] : cases)
        EXPECT_EQ(PictureFileName(label), name) << label;
}
