/*
 * Drives the Export and Overwrite buttons of the real window against a save holding slots alpha
 * and beta, checking the file dialog requests, the status messages, the bytes written and the
 * document dictionary. Export must write a PNG whose last three text chunks are zTXt ones: the
 * parameters (cPRp), the flag (rJHo) and a base image (tMNl). The output must match byte for byte
 * what lodepng writes for the same inputs. Overwrite must copy those texts into the shown slot,
 * and a long table of damaged or foreign files must each be refused with a short box while the
 * record stays byte-identical. The last tests cover when both buttons are shut.
 */
#include "gui/GuiTestSupport.h"

#include <wx/filename.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <lodepng.h>
#include <wx/base64.h>
#include <wx/filedlg.h>

#include "core/picture/Base64.h"
#include "core/savefile/SaveFile.h"
#include "core/picture/CostumePicture.h"

using nlohmann::json;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// The alpha parameters mix a non-ASCII string with a nested array holding an integer, a float and
// null, so comparing against dump() text shows the JSON survives the round trip through cPRp
// unchanged.
const json kAlphaParameters = {{"characterKind", 4}, {"hair", "\xC3\xA9pais"}, {"layers", {1, 2.5, nullptr}}};
const json kBetaParameters = {{"characterKind", 1}, {"hat", true}};

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes with lodepng's defaults (8-bit RGBA); a failed decode records a test failure but still
// returns whatever it got, so callers keep running.
std::vector<unsigned char> Pixels(const std::string& png, unsigned& width, unsigned& height)
{
    std::vector<unsigned char> pixels;
    EXPECT_EQ(lodepng::decode(pixels, width, height, reinterpret_cast<const unsigned char*>(png.data()), png.size()),
              0u);
    return pixels;
}

// The text of a zTXt chunk, checked to be one.
std::pair<std::string, std::string> ZtxtContent(const PngChunkView& chunk)
{
    EXPECT_EQ(chunk.type, "zTXt");
    const std::size_t zero = chunk.data.find('\0');
    // By the PNG zTXt layout, the keyword ends at the first null byte, and zero + 2 skips that
    // null plus the compression method byte before the zlib stream.
    return {chunk.data.substr(0, zero), ZlibDecompress(chunk.data.substr(zero + 2))};
}

// A message box whose text stays short enough to lay out.
class ExpectShortBox : public wxExpectModal<wxMessageDialog>
{
public:
    ExpectShortBox(const wxString& caption, const wxString& fragment)
        : wxExpectModal<wxMessageDialog>(wxID_OK), m_caption(caption), m_fragment(fragment)
    {
    }

protected:
    wxString GetDefaultDescription() const override { return "short box \"" + m_caption + "\""; }
    // Besides the caption and fragment, caps the message at 1100 characters, so a refused megabyte
    // of JSON or a long decoder text cannot grow the box without bound.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), m_caption);
        EXPECT_TRUE(dialog->GetMessage().Contains(m_fragment)) << dialog->GetMessage().Left(200);
        EXPECT_LE(dialog->GetMessage().length(), 1100u);
        return wxExpectModal<wxMessageDialog>::OnInvoked(dialog);
    }

private:
    wxString m_caption, m_fragment;
};

class CostumePictureTest : public FrameTest
{
protected:
    // Alpha is a 200 x 320 picture in four colours with the flag false. Beta is 20 x 20 with the
    // flag true and an extra "note" field, which an Overwrite must keep.
    void SetUp() override
    {
        FrameTest::SetUp();
        json alpha = CostumeRecord(kAlphaParameters, false, QuadrantPngBase64(200, 320, kRed, kGreen, kBlue, kWhite));
        json beta = CostumeRecord(kBetaParameters, true, QuadrantPngBase64(20, 20, kWhite, kWhite, kWhite, kRed));
        beta["note"] = "kept";
        WriteDefaultSave(SaveFileText(InnerDocument({{"alpha", alpha}, {"beta", beta}})));
        MakeFrame();
    }

    // Finds the row by its exact, case-sensitive label.
    void Select(const wxString& name) { Access().SelectSlot(Access().SlotList()->FindString(name, true)); }
    const json& Record(const std::string& name) const { return Access().Document().dictionary.at(name); }
    // Sends the click event straight to the button's handlers, with no mouse involved.
    void Press(wxButton* button) const
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    wxString PathText(const std::filesystem::path& path) const { return wxString::FromUTF8(path.u8string()); }

    // Exports the shown slot to a file in a folder with non-ASCII characters.
    std::filesystem::path ExportShown()
    {
        // A folder name with non-ASCII characters checks that Export and the later Overwrite
        // dialog handle Unicode paths.
        const std::filesystem::path folder = m_dir.Path() / std::filesystem::u8path("Kost\xC3\xBCme \xE8\xA6\x8B\xE6\x9C\xAC");
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / std::filesystem::u8path("\xC3\xA9t\xC3\xA9.png");
        FileDialogAnswers answers({PathText(target)});
        Press(Access().Export());
        return target;
    }
};

TEST_F(CostumePictureTest, ExportWritesTheShownSlotAsAPictureWithItsThreeTexts)
{
    Select("alpha");
    const json before = Access().Document().dictionary;
    StatusRecorder status;
    const std::filesystem::path folder = m_dir.Path() / std::filesystem::u8path("Kost\xC3\xBCme");
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / std::filesystem::u8path("\xE8\xA6\x8B\xE6\x9C\xAC.png");
    FileDialogAnswers answers({PathText(target)});
    Press(Access().Export());

    // Exactly one dialog request is expected, with the frame as parent.
    ASSERT_EQ(answers.Requests().size(), 1u);
    const FileDialogRequest& asked = answers.Requests()[0];
    EXPECT_EQ(asked.parent, m_frame);
    EXPECT_EQ(asked.message, "Export Costume To");
    // No picture used yet: the dialog starts beside the save.
    EXPECT_EQ(asked.defaultDir, wxFileName(Access().FilePath()).GetPath());
    // The default file name comes from the slot's name plus ".png".
    EXPECT_EQ(asked.defaultFile, "alpha.png");
    EXPECT_EQ(asked.wildcard, "PNG File (*.png)|*.png*|All Files (*.*)|*.*");
    EXPECT_EQ(asked.style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // The status line must go through exactly these four steps, starting with the chosen path.
    EXPECT_EQ(status.Messages(), (std::vector<wxString>{"Attempting to export to " + PathText(target),
                                                        "Exported Base Image", "Embedding properties",
                                                        "Export Successful"}));
    // Exporting must not change the document.
    EXPECT_EQ(Access().Document().dictionary, before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1); // no temporary file left

    const std::string picture = ReadWhole(target);
    const std::vector<PngChunkView> chunks = PngChunks(picture);
    // At least IHDR, IDAT, three zTXt chunks and IEND, which makes six.
    ASSERT_GE(chunks.size(), 6u);
    std::vector<std::string> textTypes;
    for (const PngChunkView& chunk : chunks)
        if (chunk.type == "tEXt" || chunk.type == "zTXt" || chunk.type == "iTXt")
            textTypes.push_back(chunk.type);
    EXPECT_EQ(textTypes, (std::vector<std::string>{"zTXt", "zTXt", "zTXt"}));
    const std::size_t n = chunks.size();
    // The three texts sit between the last IDAT (n - 5) and IEND (n - 1), in the order cPRp, rJHo,
    // tMNl, so the image data comes before every text.
    EXPECT_EQ(chunks[n - 5].type, "IDAT");
    EXPECT_EQ(chunks[n - 1].type, "IEND");
    EXPECT_EQ(ZtxtContent(chunks[n - 4]), std::make_pair(std::string("cPRp"), kAlphaParameters.dump()));
    // Alpha's flag is false, which is written as "0".
    EXPECT_EQ(ZtxtContent(chunks[n - 3]), std::make_pair(std::string("rJHo"), std::string("0")));

    // "tMNl" is the base image: a plain PNG of the thumbnail, with the same pixels as the picture.
    const auto [keyword, thumbnail] = ZtxtContent(chunks[n - 2]);
    EXPECT_EQ(keyword, "tMNl");
    // Strict mode makes any character outside Base64 fail the decode instead of being skipped.
    const wxMemoryBuffer decoded = wxBase64Decode(thumbnail, wxBase64DecodeMode_Strict);
    const std::string basePng(static_cast<const char*>(decoded.GetData()), decoded.GetDataLen());
    // The base image must carry no text chunk of any kind, so it cannot nest a costume inside
    // itself.
    for (const PngChunkView& chunk : PngChunks(basePng))
        EXPECT_TRUE(chunk.type != "tEXt" && chunk.type != "zTXt" && chunk.type != "iTXt") << chunk.type;
    unsigned width = 0, height = 0, baseWidth = 0, baseHeight = 0;
    const std::vector<unsigned char> pixels = Pixels(picture, width, height);
    EXPECT_EQ(Pixels(basePng, baseWidth, baseHeight), pixels);
    EXPECT_EQ(width, 200u);
    EXPECT_EQ(height, 320u);
    // The pixels must match the picture the slot was built from, not only the base image.
    const std::string original = QuadrantPng(200, 320, kRed, kGreen, kBlue, kWhite);
    EXPECT_EQ(Pixels(original, width, height), pixels);

    // Byte for byte what one state decoding the base image and encoding it
    // again with the three texts (all settings at their defaults) writes.
    lodepng::State state;
    std::vector<unsigned char> rgba;
    ASSERT_EQ(lodepng::decode(rgba, width, height, state, reinterpret_cast<const unsigned char*>(basePng.data()),
                              basePng.size()),
              0u);
    lodepng_add_text(&state.info_png, "cPRp", kAlphaParameters.dump().c_str());
    lodepng_add_text(&state.info_png, "rJHo", "0");
    lodepng_add_text(&state.info_png, "tMNl", thumbnail.c_str());
    std::vector<unsigned char> expected;
    ASSERT_EQ(lodepng::encode(expected, rgba, width, height, state), 0u);
    EXPECT_TRUE(picture == std::string(expected.begin(), expected.end()));
}

// The key holds a slash, a backslash and a control character, none of which may reach the file
// name: both separators become "_", so "a/b\c" plus the escaped control character gives
// "a_b_c_x01.png".
TEST_F(CostumePictureTest, CancelledExportWritesNothingAndSaysNothing)
{
    WriteDefaultSave(SaveFileText(InnerDocument(
        {{"a/b\\c\x01", CostumeRecord(kBetaParameters, true, QuadrantPngBase64(4, 4, kRed, kRed, kRed, kRed))}})));
    // The frame is rebuilt so that it reads the rewritten save.
    m_frame->Destroy();
    MakeFrame();
    Access().SelectSlot(0);
    // Counts every entry under the test folder, so a cancelled export must create neither a file
    // nor a folder.
    const auto before = std::distance(std::filesystem::recursive_directory_iterator(m_dir.Path()), {});
    StatusRecorder status;
    FileDialogAnswers answers({""});
    Press(Access().Export());

    ASSERT_EQ(answers.Requests().size(), 1u);
    EXPECT_EQ(answers.Requests()[0].defaultFile, "a_b_c_x01.png"); // the label shows the control character escaped
    EXPECT_TRUE(status.Messages().empty());
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(m_dir.Path()), {}), before);
}

// The target's folder does not exist. Export must not create it, and the last status message must
// give a reason after "Export Failed: ", not just the bare prefix.
TEST_F(CostumePictureTest, FailedWriteIsReportedAndLeavesNoFile)
{
    Select("alpha");
    const std::filesystem::path target = m_dir.Path() / "missing folder" / "x.png";
    StatusRecorder status;
    FileDialogAnswers answers({PathText(target)});
    wxTEST_DIALOG(Press(Access().Export()), ExpectBox("Error", "Export Failed: ", wxID_OK, false));

    EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
    ASSERT_FALSE(status.Messages().empty());
    EXPECT_TRUE(status.Messages().back().StartsWith("Export Failed: ")) << status.Messages().back();
    EXPECT_NE(status.Messages().back(), "Export Failed: ");
}

TEST_F(CostumePictureTest, ThumbnailThatDidNotDecodeCannotBeExported)
{
    // The thumbnail text is valid Base64 but not a picture, so selecting the slot already reports
    // "Failed to load image." and the export must then fail without writing a file.
    WriteDefaultSave(SaveFileText(InnerDocument({{"broken", CostumeRecord(kBetaParameters, true, "QQ==")}})));
    m_frame->Destroy();
    MakeFrame();
    wxTEST_DIALOG(Access().SelectSlot(0), ExpectBox("Error", "Failed to load image."));
    const std::filesystem::path target = m_dir.Path() / "broken.png";
    StatusRecorder status;
    FileDialogAnswers answers({PathText(target)});
    wxTEST_DIALOG(Press(Access().Export()), ExpectBox("Error", "Export Failed"));
    EXPECT_EQ(status.Messages(),
              (std::vector<wxString>{"Attempting to export to " + PathText(target), "Export Failed"}));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CostumePictureTest, ExportReplacesAnExistingFileWhole)
{
    Select("alpha");
    // An existing file of 100000 bytes is replaced. Starting with the PNG signature and ending on
    // IEND shows that no tail of the old, longer file survives.
    const std::filesystem::path target = m_dir.Write("old.png", std::string(100000, 'x'));
    FileDialogAnswers answers({PathText(target)});
    Press(Access().Export());
    const std::string picture = ReadWhole(target);
    EXPECT_EQ(picture.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_EQ(PngChunks(picture).back().type, "IEND");
}

// Exports alpha, then overwrites beta from that picture. Beta takes alpha's parameters, flag and
// thumbnail text but keeps its own "note", and stays the shown slot under its own name.
TEST_F(CostumePictureTest, OverwriteFromAnExportedPictureCopiesTheSlotIntoAnother)
{
    Select("alpha");
    const std::filesystem::path picture = ExportShown();
    const std::vector<PngChunkView> chunks = PngChunks(ReadWhole(picture));
    const std::string thumbnail = ZtxtContent(chunks[chunks.size() - 2]).second;

    Select("beta");
    StatusRecorder status;
    FileDialogAnswers answers({PathText(picture)});
    Press(Access().Overwrite());

    ASSERT_EQ(answers.Requests().size(), 1u);
    const FileDialogRequest& asked = answers.Requests()[0];
    EXPECT_EQ(asked.parent, m_frame);
    EXPECT_EQ(asked.message, "Open Property Embedded Costume Image File");
    // Where the last picture went.
    EXPECT_EQ(asked.defaultDir, PathText(picture.parent_path()));
    EXPECT_TRUE(asked.defaultFile.empty());
    EXPECT_EQ(asked.wildcard, "PNG Files (*.png)|*.png*|All Files (*.*)|*.*");
    EXPECT_EQ(asked.style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);

    // The thumbnail stored is the tMNl text read from the exported file, not alpha's original
    // Base64.
    EXPECT_EQ(Record("beta"), json({{"allowR15Mode", false},
                                    {"base64ThumbnailImage", thumbnail},
                                    {"costumeParameter", kAlphaParameters},
                                    {"note", "kept"}}));
    ASSERT_FALSE(status.Messages().empty());
    EXPECT_EQ(status.Messages().front(), "Importing " + PathText(picture));
    EXPECT_EQ(status.Messages().back(), "Successfully imported " + PathText(picture));
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"alpha", "beta"}));
    EXPECT_EQ(Access().ShownSlotKey(), "beta");

    // The slot is shown again: its flag, its tree and the same picture.
    EXPECT_FALSE(Access().AllowR15Mode()->GetValue());
    EXPECT_EQ(TreeLines(Access().Tree()).front(), "characterKind");
    const wxImage shown = Access().ThumbnailBitmap().ConvertToImage();
    ASSERT_EQ(shown.GetSize(), wxSize(200, 320));
    // Each sample point lies 10 pixels inside a corner of the 200 x 320 picture, one in each
    // quadrant: red top left, green top right, blue bottom left, white bottom right.
    const std::pair<wxPoint, Rgba> samples[] = {
        {{10, 10}, kRed}, {{190, 10}, kGreen}, {{10, 310}, kBlue}, {{190, 310}, kWhite}};
    for (const auto& [at, colour] : samples) {
        EXPECT_EQ(shown.GetRed(at.x, at.y), colour.r);
        EXPECT_EQ(shown.GetGreen(at.x, at.y), colour.g);
        EXPECT_EQ(shown.GetBlue(at.x, at.y), colour.b);
    }

    // Exported and overwritten back: the same parameters and flag.
    Select("alpha");
    const json alphaBefore = Record("alpha");
    FileDialogAnswers again({PathText(picture)});
    Press(Access().Overwrite());
    EXPECT_EQ(Record("alpha")["costumeParameter"], alphaBefore["costumeParameter"]);
    EXPECT_EQ(Record("alpha")["allowR15Mode"], alphaBefore["allowR15Mode"]);
}

TEST_F(CostumePictureTest, EveryRefusalLeavesTheRecordByteIdentical)
{
    // Builds a PNG whose only added chunks are the three zTXt texts, from the given parameters,
    // flag and thumbnail text.
    const auto texts = [](const std::string& parameters, const std::string& flag, const std::string& thumbnail) {
        return PngWithChunksAtEnd(
            {ZtxtChunk("cPRp", parameters), ZtxtChunk("rJHo", flag), ZtxtChunk("tMNl", thumbnail)});
    };
    const std::string good = texts("{}", "1", "QQ==");
    const std::size_t lastText = good.rfind("zTXt");
    std::string badCrc = good;
    // lastText points at the type of the final zTXt chunk, so lastText + 6 falls inside its data;
    // flipping one bit there leaves the stored CRC wrong.
    badCrc[lastText + 6] ^= 0x20;
    // Six chunks of 15 MiB of inflated zeros come to about 94 million bytes of text, past the 64
    // MB limit the case expects.
    const std::string fifteenMegabytes = ZlibOfZeros(15u << 20);
    std::vector<std::string> bigTexts;
    for (int i = 0; i < 6; ++i)
        bigTexts.push_back(ZtxtChunkOfZlib("t" + std::to_string(i), fifteenMegabytes));

    // bytes is special in two cases: "fifo" and "oversized" choose a set-up below instead of being
    // written. statusToo means the refusal also becomes the second status message; cases that
    // raise an exception show only the box, leaving "Importing" as the single status.
    struct Case
    {
        const char* name;
        std::string bytes; // no file at all when empty
        const char* caption;
        std::string message;
        bool statusToo;
    };
    const Case cases[] = {
        {"missing file", "", "Error", "Decoder Error: Cannot open ", true},
        {"named pipe", "fifo", "Error", "Decoder Error: Cannot read ", true},
        {"a picture over 64 MiB", "oversized", "Error",
         "Decoder Error: Cannot read " + (m_dir.Path() / "big.png").u8string() +
             ": the file is 64.0 MiB (67108865 bytes), larger than the limit of 64.0 MiB",
         true},
        {"image data far beyond a 1 x 1 header",
         PngFromChunks({IhdrChunk(1, 1), PngChunk("IDAT", std::string(1 << 20, 'x')), PngChunk("IEND", "")}),
         "Error",
         "Decoder Error: the picture holds 1048576 bytes of compressed image data, far more than 1 x 1 pixels need",
         true},
        {"not a PNG", "not a picture", "Error", "Decoder Error: ", true},
        {"header claiming 100000 x 100000",
         PngFromChunks({IhdrChunk(100000, 100000), PngChunk("IDAT", ZlibOfZeros(10)), PngChunk("IEND", "")}), "Error",
         "Decoder Error: the picture declares 100000 x 100000 pixels, more than 16 megapixels", true},
        {"texts of 15 MB each", PngWithChunksAtEnd(bigTexts), "Error",
         "Decoder Error: the texts of the picture hold more than 64 MB", true},
        {"one text inflating to 256 MB", PngWithChunksAtEnd({ZtxtChunkOfZlib("cPRp", ZlibOfZeros(256u << 20))}),
         "Error", std::string("Decoder Error: ") + lodepng_error_text(112), true},
        {"bad CRC", badCrc, "Error", std::string("Decoder Error: ") + lodepng_error_text(57), true},
        {"truncated", good.substr(0, lastText + 20), "Error", "Decoder Error: ", true},
        {"two texts", PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}"), ZtxtChunk("rJHo", "1")}), "Error",
         "Incorrect File Format", true},
        {"parameters not JSON", texts("{\"a\":", "1", "QQ=="), "Exception Caught", "parse_error", false},
        {"parameters an array", texts("[1]", "1", "QQ=="), "Exception Caught",
         "cannot use operator[] with a string argument with array", false},
        {"parameters a string", texts("\"s\"", "1", "QQ=="), "Exception Caught",
         "cannot use operator[] with a string argument with string", false},
        {"flag without digits", texts("{}", "abc", "QQ=="), "Exception Caught", "invalid stoi argument", false},
        {"flag empty", texts("{}", "", "QQ=="), "Exception Caught", "invalid stoi argument", false},
        {"flag out of range", texts("{}", "4294967296", "QQ=="), "Exception Caught", "stoi argument out of range",
         false},
        {"thumbnail not UTF-8", texts("{}", "1", "QQ\xC3="), "Error",
         "The costume's thumbnail text (tMNl) cannot be shown: it is not Base64.", true},
        {"parameters too deep", texts(std::string(600, '[') + std::string(600, ']'), "1", "QQ=="),
         "Exception Caught", "nesting", false},
        {"a megabyte of bad JSON", texts("\"" + std::string(1 << 20, 'x'), "1", "QQ=="), "Exception Caught",
         "parse_error", false},
    };

    // One slot, beta, stays shown for every case, so each refusal must leave its record exactly as
    // the previous case left it.
    Select("beta");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Access().Document().dictionary.dump();
        // Stays unwritten for the "missing file" case.
        std::filesystem::path file = m_dir.Path() / "absent.png";
        if (c.bytes == "fifo") {
            file = m_dir.Path() / "pipe.png";
            // A named pipe must be refused with "Cannot read" instead of being read, which would
            // wait for a writer that never comes.
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        } else if (c.bytes == "oversized") {
            // A sparse file: its size alone must refuse it, nothing is read.
            file = m_dir.Write("big.png", "\x89PNG");
            // One byte over kMaxPictureFileBytes, which the case's message gives as 67108865
            // bytes.
            std::filesystem::resize_file(file, kMaxPictureFileBytes + 1);
        } else if (!c.bytes.empty()) {
            file = m_dir.Write("refused.png", c.bytes);
        }
        StatusRecorder status;
        FileDialogAnswers answers({PathText(file)});
        // Each case must end in a box with its caption and message fragment, kept short.
        wxTEST_DIALOG(Press(Access().Overwrite()), ExpectShortBox(c.caption, c.message));

        EXPECT_EQ(Access().Document().dictionary.dump(), before);
        ASSERT_FALSE(status.Messages().empty());
        EXPECT_EQ(status.Messages().front(), "Importing " + PathText(file));
        // Refusals that are not exceptions are also reported as the second status line, starting
        // with the box's message.
        if (c.statusToo) {
            EXPECT_EQ(status.Messages().size(), 2u);
            EXPECT_TRUE(status.Messages().back().StartsWith(c.message)) << status.Messages().back();
        } else {
            EXPECT_EQ(status.Messages().size(), 1u);
        }
        EXPECT_TRUE(Access().Overwrite()->IsEnabled()); // the window stays usable
    }
}

// A picture passed on through a chat service or an image host: Overwrite, a
// drop and Add from Pictures each say what became of it, in the words
// costume-tool uses, and change nothing.
TEST_F(CostumePictureTest, APictureWithoutACostumeSaysWhyWhereverItComesIn)
{
    // The JPEG explanation is appended after lodepng's own text for that error code and must
    // appear identically in the box, the status line and the Add from Pictures report.
    const std::string jpegWhy = std::string("Decoder Error: ") + lodepng_error_text(28) +
                                ". This file is a JPEG picture, not a PNG. Costume data travels only in the original "
                                "PNG file: ask the sender for the file itself or for a costume code.";
    // Starts with a JPEG start marker and is padded with zeros, like a picture saved again by a
    // chat service.
    const std::filesystem::path jpeg = m_dir.Write("from-chat.jpg", "\xFF\xD8\xFF\xE0" + std::string(60, '\0'));
    const std::string thumbnail = QuadrantPngBase64(2, 2, kRed, kGreen, kBlue, kWhite);
    // A real PNG whose only text chunk is a plain tEXt one; none of the three costume texts is
    // present.
    const std::filesystem::path stripped =
        m_dir.Write("stripped.png", PngWithChunksAtEnd({TextChunk("Software", "an image host")}));
    const std::filesystem::path maybe = m_dir.Write(
        "maybe.png", PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}"), ZtxtChunk("rJHo", "maybe"), ZtxtChunk("tMNl", thumbnail)}));
    // The tMNl text is a valid PNG whose header claims 100000 x 100000 pixels; it must be refused
    // by its size alone.
    const std::filesystem::path huge = m_dir.Write(
        "huge.png",
        PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}"), ZtxtChunk("rJHo", "1"),
                            ZtxtChunk("tMNl", Base64Text(PngFromChunks({IhdrChunk(100000, 100000),
                                                                        PngChunk("IDAT", ZlibOfZeros(100)),
                                                                        PngChunk("IEND", "")})))}));
    Select("beta");
    const std::string before = Access().Document().dictionary.dump();

    {
        StatusRecorder status;
        FileDialogAnswers answers({PathText(jpeg)});
        wxTEST_DIALOG(Press(Access().Overwrite()), ExpectBox("Error", jpegWhy));
        ASSERT_EQ(status.Messages().size(), 2u);
        EXPECT_EQ(status.Messages().back(), jpegWhy);
    }
    // A drop onto the thumbnail must give the same JPEG explanation as the Overwrite button.
    wxTEST_DIALOG(EXPECT_TRUE(Access().Drop(DropPlace::Thumbnail, {PathText(jpeg)})), ExpectBox("Error", jpegWhy));
    {
        FileDialogAnswers answers({PathText(huge)});
        wxTEST_DIALOG(Press(Access().Overwrite()),
                      ExpectBox("Error", "The costume's thumbnail text (tMNl) cannot be shown: it is too large "
                                         "(100000 x 100000)."));
    }
    {
        FileDialogAnswers answers({PathText(maybe)});
        wxTEST_DIALOG(Press(Access().Overwrite()),
                      ExpectBox("Exception Caught", "The costume's allowR15Mode flag text (rJHo) is damaged: "
                                                    "\"maybe\" is not 0 or 1 (invalid stoi argument)"));
    }
    {
        // The four pictures are answered in turn, then an empty answer. The report names each file
        // in that order, 4 of 4 failing, each with the same reason Overwrite gives.
        FileDialogAnswers answers({PathText(jpeg), PathText(stripped), PathText(maybe), PathText(huge), wxString()});
        wxTEST_DIALOG(Access().Command(ID_ADD_FROM_PICTURES),
                      ExpectBox("Add from Pictures",
                                "4 of 4 pictures could not be added:\n"
                                "\nfrom-chat.jpg: " + jpegWhy +
                                    "\nstripped.png: Incorrect File Format: this PNG carries no costume: it holds none "
                                    "of the texts cPRp, rJHo and tMNl (a site it went through may have removed them)."
                                    "\nmaybe.png: The costume's allowR15Mode flag text (rJHo) is damaged: \"maybe\" is "
                                    "not 0 or 1 (invalid stoi argument)"
                                    "\nhuge.png: The costume's thumbnail text (tMNl) cannot be shown: it is too large "
                                    "(100000 x 100000)."));
    }
    // None of the refusals may change the document or its slots.
    EXPECT_EQ(Access().Document().dictionary.dump(), before);
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"alpha", "beta"}));
}

TEST_F(CostumePictureTest, CancelledOverwriteChangesNothingAndSaysNothing)
{
    Select("beta");
    const json before = Access().Document().dictionary;
    StatusRecorder status;
    FileDialogAnswers answers({""});
    Press(Access().Overwrite());
    EXPECT_EQ(answers.Requests().size(), 1u);
    EXPECT_TRUE(status.Messages().empty());
    EXPECT_EQ(Access().Document().dictionary, before);
}

TEST_F(CostumePictureTest, AFailedShowShutsOverwrite)
{
    // "broken" has no allowR15Mode: its show fails while beta stays on screen.
    json broken = CostumeRecord(kAlphaParameters);
    // Without allowR15Mode, showing this slot fails while the record itself is kept as read.
    broken.erase("allowR15Mode");
    const auto saved =
        WriteDefaultSave(SaveFileText(InnerDocument({{"beta", CostumeRecord(kBetaParameters)}, {"broken", broken}})));
    m_frame->Destroy();
    MakeFrame();
    const std::filesystem::path picture = m_dir.Write(
        "picture.png", PngWithChunksAtEnd({ZtxtChunk("cPRp", "{\"characterKind\":9}"), ZtxtChunk("rJHo", "1"),
                                           ZtxtChunk("tMNl", "QQ==")}));

    Select("beta");
    ASSERT_TRUE(Access().Overwrite()->IsEnabled());
    // Selecting the broken slot reports an exception mentioning "boolean"; the slot still becomes
    // the shown one, but Overwrite and Export shut.
    wxTEST_DIALOG(Select("broken"), ExceptionBox("boolean"));
    EXPECT_EQ(Access().ShownSlotKey(), "broken");
    EXPECT_FALSE(Access().Overwrite()->IsEnabled());
    EXPECT_FALSE(Access().Export()->IsEnabled());

    // Neither the command nor a drop onto the thumbnail reaches the record.
    {
        FileDialogAnswers none({}); // any dialog fails the test
        Press(Access().Overwrite());
    }
    // A drop onto the thumbnail is refused with an "Incorrect File" box instead of reaching the
    // record.
    wxTEST_DIALOG(Access().Drop(DropPlace::Thumbnail, {PathText(picture)}),
                  ExpectBox("Incorrect File", "", wxID_OK, false));
    EXPECT_EQ(Access().Document().dictionary.at("broken"), broken);

    // Saved (slots are renamed in list order), the record is exactly as it was read.
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ExpectBox("Confirm Overwrite", "", wxID_YES, false));
    // Comparing dump() text makes the check exact down to key order and number formatting, not
    // just equal values.
    EXPECT_EQ(DecodeCostumeSaveData(ParseJsonText(ReadAll(saved))).dictionary.at("Player001").dump(), broken.dump());

    // Showing a slot that works opens it again.
    Select("beta");
    // Showing a slot that works opens Overwrite again.
    EXPECT_TRUE(Access().Overwrite()->IsEnabled());
}

TEST_F(CostumePictureTest, OverwriteIsImpossibleUntilASlotIsShown)
{
    // A slot named "" is legal: the empty shown key must not make it the target.
    WriteDefaultSave(SaveFileText(InnerDocument({{"", CostumeRecord(kBetaParameters)}, {"x", CostumeRecord({})}})));
    m_frame->Destroy();
    MakeFrame();
    const json before = Access().Document().dictionary;
    // Right after loading no slot is shown, so both buttons start shut.
    EXPECT_FALSE(Access().Overwrite()->IsEnabled());
    EXPECT_FALSE(Access().Export()->IsEnabled());
    {
        FileDialogAnswers none({}); // any dialog fails the test
        Press(Access().Overwrite());
        Press(Access().Export());
    }
    // Pressing the shut buttons must change nothing in the document.
    EXPECT_EQ(Access().Document().dictionary, before);

    // Showing row 1 enables Overwrite, and the single dialog request shows the handler now runs.
    Access().SelectSlot(1);
    EXPECT_TRUE(Access().Overwrite()->IsEnabled());
    FileDialogAnswers answers({""});
    Press(Access().Overwrite());
    EXPECT_EQ(answers.Requests().size(), 1u);
}

} // namespace
