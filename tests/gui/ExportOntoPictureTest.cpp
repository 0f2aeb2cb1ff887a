// Export onto Picture: a slot carried on a picture of the player's choosing,
// then read back by Overwrite into another slot, gives the same record.

#include "gui/GuiTestSupport.h"

#include "core/picture/PngHeader.h"
#include "core/savefile/ThumbnailText.h"

using nlohmann::json;

namespace {

const Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

class ExportOntoPictureTest : public FrameTest
{
protected:
    // Copies the record out of the document and passes it through DetachThumbnail, so the
    // comparisons at the end see both slots in that same form.
    json RecordNamed(const std::string& key) const
    {
        const auto ui = Access();
        json record = ui.Document().dictionary.at(key);
        DetachThumbnail(ui.Document(), record);
        return record;
    }
};

} // namespace

TEST_F(ExportOntoPictureTest, OverwriteReadsItBackByteForByte)
{
    // Slot b differs from slot a in every argument, so b can only match a afterwards if the
    // carried picture brought a's record.
    const json a = CostumeRecord({{"characterKind", 5}, {"cape", {{"length", 0.75}}}}, false,
                                 QuadrantPngBase64(4, 6, kRed, kWhite, kWhite, kRed));
    const json b = CostumeRecord({{"characterKind", 1}}, true, QuadrantPngBase64(4, 6, kBlue, kBlue, kBlue, kBlue));
    WriteDefaultSave(SaveFileText(InnerDocument({{"a", a}, {"b", b}})));
    MakeFrame();
    const auto ui = Access();
    ui.SelectSlot(0);
    // The carrier is 320×200, far from the 4×6 thumbnails, so the size check shows the output
    // keeps the chosen picture's size.
    const std::string screenshot = QuadrantPng(320, 200, kBlue, kWhite, kRed, kWhite);
    const auto image = m_dir.Write("screenshot.png", screenshot);
    const auto out = m_dir.Path() / "carried.png";
    {
        // Answers are used in order: first the picture to carry, then where to write it.
        FileDialogAnswers answers({wxString::FromUTF8(image.u8string()), wxString::FromUTF8(out.u8string())});
        ui.Command(ID_EXPORT_ONTO_PICTURE);
        ASSERT_EQ(answers.Requests().size(), 2u);
        EXPECT_EQ(answers.Requests()[0].message, "Choose the Picture to Carry the Costume");
        EXPECT_EQ(answers.Requests()[1].defaultFile, "a.png");
    }
    EXPECT_EQ(ui.Status(), "Export Successful");
    const std::string picture = ReadAll(out);
    const auto size = ReadPngSize(reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 320u);
    EXPECT_EQ(size->height, 200u);

    // Overwrite on slot b asks once, and the one answer is the written picture.
    ui.SelectSlot(1);
    {
        FileDialogAnswers answers({wxString::FromUTF8(out.u8string())});
        ui.Press(ui.Overwrite());
    }
    EXPECT_EQ(RecordNamed("b").dump(), RecordNamed("a").dump());
    // Slot a still matches its input, so the export left it unchanged.
    EXPECT_EQ(RecordNamed("a").dump(), a.dump());
}
