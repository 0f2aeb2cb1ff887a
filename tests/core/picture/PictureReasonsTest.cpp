/*
 * Tests the exact refusal text and PictureRefusal kind that ReadCostumePicture gives for each
 * picture that carries no readable costume. A file that is not a PNG gets the library's decoder
 * message, the kind of picture its leading bytes show, and shared advice. A PNG that lacks texts
 * names the missing ones, and damaged or unconvertible texts name the text and the reason. In
 * these cases only failures to convert the parameters and flag texts are BadText, the others are
 * Unreadable, and a successful read sets None.
 */
#include <gtest/gtest.h>

#include <lodepng.h>

#include "core/picture/CostumePicture.h"
#include "support/Fixtures.h"

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
const std::string kThumbnail = QuadrantPngBase64(4, 4, kRed, kGreen, kBlue, kWhite);

std::string Picture(const std::string& parameters, const std::string& flag, const std::string& thumbnail = kThumbnail)
{
    return PngWithChunksAtEnd({ZtxtChunk("cPRp", parameters), ZtxtChunk("rJHo", flag), ZtxtChunk("tMNl", thumbnail)});
}

// A zTXt chunk from its parts, its zlib stream as given and its CRC wrong when told.
std::string RawZtxt(const std::string& keyword, const std::string& zlib, bool badCrc = false)
{
    // The keyword is followed by its zero terminator and method byte 0, and the zlib stream is
    // used unchanged, so a broken stream can be stored.
    return PngChunk("zTXt", keyword + std::string(2, '\0') + zlib, badCrc);
}

// The first bytes of a file, then enough padding that the PNG library reads
// past its header's size and looks at the signature.
std::string Padded(const std::string& head)
{
    // 64 zero bytes make the input long enough that the refusal comes from the signature check
    // rather than from a short file.
    return head + std::string(64, '\0');
}

std::string LibraryText(unsigned code)
{
    return lodepng_error_text(code);
}

// Ends each expected refusal below for a file that is not a PNG.
const std::string kAdvice =
    ". Costume data travels only in the original PNG file: ask the sender for the file itself or for a costume code.";

} // namespace

TEST(PictureReasons, EveryPictureWithoutACostumeSaysWhy)
{
    // Each padded non-PNG case expects the same library code, and only the sentence naming the
    // kind differs.
    const std::string notPng = "Decoder Error: " + LibraryText(28) + ". ";
    const std::string wrongFormat = "Incorrect File Format: ";
    const std::string parameters = "The costume's parameters text (cPRp) is damaged: ";
    const std::string flag = "The costume's allowR15Mode flag text (rJHo) is damaged: ";
    const std::string thumbnail = "The costume's thumbnail text (tMNl) cannot be shown: it is ";
    // Flipping the lowest bit of the last byte breaks the Adler-32 checksum at the end of the zlib
    // stream.
    std::string adlerBroken = ZlibCompress("1");
    adlerBroken.back() ^= 0x01;
    std::string notJson;
    // The expected text is produced by the JSON library itself, so the test does not depend on its
    // exact wording. The dump is never reached, since the parse throws.
    try {
        notJson = nlohmann::json::parse("{\"a\":").dump();
    } catch (const nlohmann::json::exception& e) {
        notJson = e.what();
    }

    using R = PictureRefusal;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string why;
        PictureRefusal refusal;
    };
    // Unpadded, the short GIF header gets a different library code than the padded one but is
    // still named as GIF, and an empty file is named as empty. Missing texts are listed joined by
    // and, and an iTXt tMNl counts as missing. A checksum failure names the costume text it hit,
    // or quotes the keyword of another text such as tMnl. A flag text is quoted with a control
    // byte shown as ? and cut after 40 characters with a closing mark. Each thumbnail problem
    // here, an empty text included, is Unreadable rather than BadText.
    const Case cases[] = {
        // what a shared picture became, by its signature
        {"JPEG", Padded("\xFF\xD8\xFF\xE0\x00\x10JFIF"), notPng + "This file is a JPEG picture, not a PNG" + kAdvice,
         R::Unreadable},
        {"WebP", Padded(std::string("RIFF\x24\x00\x00\x00WEBPVP8 ", 16)),
         notPng + "This file is a WebP picture, not a PNG" + kAdvice, R::Unreadable},
        {"GIF", Padded("GIF89a"), notPng + "This file is a GIF picture, not a PNG" + kAdvice, R::Unreadable},
        {"BMP", Padded("BM6"), notPng + "This file is a BMP picture, not a PNG" + kAdvice, R::Unreadable},
        {"HEIC", Padded(std::string("\0\0\0\x18" "ftypheic", 12)),
         notPng + "This file is a HEIC/AVIF picture, not a PNG" + kAdvice, R::Unreadable},
        {"AVIF", Padded(std::string("\0\0\0\x1C" "ftypavif", 12)),
         notPng + "This file is a HEIC/AVIF picture, not a PNG" + kAdvice, R::Unreadable},
        {"unknown", Padded("%PDF-1.7"),
         notPng + "This file is not a PNG, nor a picture of a kind the editor knows" + kAdvice, R::Unreadable},
        {"a few bytes", "GIF89a", "Decoder Error: " + LibraryText(27) + ". This file is a GIF picture, not a PNG" + kAdvice,
         R::Unreadable},
        {"empty", "", "Decoder Error: " + LibraryText(48) + ". This file is empty, not a PNG" + kAdvice,
         R::Unreadable},

        // texts missing
        {"no texts", PngWithChunksAtEnd({}),
         wrongFormat + "this PNG carries no costume: it holds none of the texts cPRp, rJHo and tMNl (a site it went "
                       "through may have removed them).",
         R::Unreadable},
        {"other texts only", PngWithChunksAtEnd({TextChunk("Title", "x"), TextChunk("Software", "y"), TextChunk("a", "")}),
         wrongFormat + "this PNG carries no costume: it holds none of the texts cPRp, rJHo and tMNl (a site it went "
                       "through may have removed them).",
         R::Unreadable},
        {"no parameters", PngWithChunksAtEnd({ZtxtChunk("rJHo", "1"), ZtxtChunk("tMNl", kThumbnail)}),
         wrongFormat + "this PNG lacks the costume's parameters text (cPRp), so it carries no whole costume.",
         R::Unreadable},
        {"no flag", PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}"), ZtxtChunk("tMNl", kThumbnail), TextChunk("x", "")}),
         wrongFormat + "this PNG lacks the costume's allowR15Mode flag text (rJHo), so it carries no whole costume.",
         R::Unreadable},
        {"no thumbnail (an iTXt one is not read)",
         PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}"), ZtxtChunk("rJHo", "1"), ItxtChunk("tMNl", kThumbnail)}),
         wrongFormat + "this PNG lacks the costume's thumbnail text (tMNl), so it carries no whole costume.",
         R::Unreadable},
        {"parameters alone", PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}")}),
         wrongFormat + "this PNG lacks the costume's allowR15Mode flag text (rJHo) and the costume's thumbnail text "
                       "(tMNl), so it carries no whole costume.",
         R::Unreadable},

        // texts damaged
        {"parameters' checksum", PngWithChunksAtEnd({RawZtxt("cPRp", ZlibCompress("{}"), true), ZtxtChunk("rJHo", "1"),
                                                      ZtxtChunk("tMNl", kThumbnail)}),
         "Decoder Error: " + LibraryText(57) +
             ". The costume's parameters text (cPRp) is damaged: its checksum does not match.",
         R::Unreadable},
        {"a keyword's checksum", PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}"), ZtxtChunk("rJHo", "1"),
                                                      PngChunk("tEXt", std::string("tMnl\0", 5) + kThumbnail, true)}),
         "Decoder Error: " + LibraryText(57) +
             ". A text of the picture (\"tMnl\") is damaged: its checksum does not match.",
         R::Unreadable},
        {"flag's compression", PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}"), RawZtxt("rJHo", adlerBroken),
                                                    ZtxtChunk("tMNl", kThumbnail)}),
         "Decoder Error: " + LibraryText(58) +
             ". The costume's allowR15Mode flag text (rJHo) is damaged: its compressed data cannot be unpacked.",
         R::Unreadable},
        {"parameters not JSON", Picture("{\"a\":", "1"), parameters + "it is not JSON (" + notJson + ")", R::BadText},
        {"parameters an array", Picture("[1]", "1"),
         parameters + "it holds an array, not an object ([json.exception.type_error.305] cannot use operator[] with a "
                      "string argument with array)",
         R::BadText},
        {"parameters nested too deeply", Picture(std::string(600, '[') + std::string(600, ']'), "1"),
         parameters + "its JSON nesting is deeper than 509 levels, more than a save file holds", R::BadText},
        {"flag \"maybe\"", Picture("{}", "maybe"), flag + "\"maybe\" is not 0 or 1 (invalid stoi argument)",
         R::BadText},
        {"flag beyond 32 bits", Picture("{}", "4294967296"),
         flag + "\"4294967296\" is not 0 or 1 (stoi argument out of range)", R::BadText},
        {"flag of control characters, long", Picture("{}", "\x01" + std::string(100, 'x')),
         flag + "\"?" + std::string(39, 'x') + "\xE2\x80\xA6\" is not 0 or 1 (invalid stoi argument)", R::BadText},

        // a thumbnail that cannot be shown
        {"thumbnail not a PNG", Picture("{}", "1", Base64Text(Padded("GIF89a"))), thumbnail + "not a PNG.",
         R::Unreadable},
        {"thumbnail declaring 100000 x 100000",
         Picture("{}", "1",
                 Base64Text(PngFromChunks(
                     {IhdrChunk(100000, 100000), PngChunk("IDAT", ZlibOfZeros(100)), PngChunk("IEND", "")}))),
         thumbnail + "too large (100000 x 100000).", R::Unreadable},
        {"thumbnail damaged", Picture("{}", "1", Base64Text(DamagedQuadrantPngs(kRed, kGreen, kBlue, kWhite).badHeaderCrc)),
         thumbnail + "not a readable PNG (" + LibraryText(57) + ").", R::Unreadable},
        {"thumbnail not Base64", Picture("{}", "1", "QQ"), thumbnail + "not Base64.", R::Unreadable},
        {"thumbnail empty", Picture("{}", "1", ""), thumbnail + "not a PNG.", R::Unreadable},
    };
    for (const Case& c : cases) {
        CostumePictureTexts texts;
        texts.thumbnail = "untouched";
        std::string error;
        // Preset to None so the test shows that the refusal kind is written.
        PictureRefusal refusal = PictureRefusal::None;
        EXPECT_FALSE(ReadCostumePicture(c.bytes, texts, error, &refusal)) << c.name;
        EXPECT_EQ(error, c.why) << c.name;
        EXPECT_EQ(refusal, c.refusal) << c.name;
        EXPECT_EQ(texts.thumbnail, "untouched") << c.name;
    }

    // The same picture with all three texts whole is read.
    CostumePictureTexts texts;
    std::string error;
    // Preset to Unreadable so the test shows that a success resets it to None.
    PictureRefusal refusal = PictureRefusal::Unreadable;
    EXPECT_TRUE(ReadCostumePicture(Picture("{}", "1"), texts, error, &refusal)) << error;
    EXPECT_EQ(refusal, PictureRefusal::None);
    // The thumbnail text is returned as read, still in Base64.
    EXPECT_EQ(texts.thumbnail, kThumbnail);
}
