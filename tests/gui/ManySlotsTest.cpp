// Several slots at once in the window, with real keys through the X server:
// pictures in as new slots, several selected, removed, taken back and moved.

#include "gui/GuiTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include <wx/uiaction.h>

#include "core/picture/CostumePicture.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/ThumbnailText.h"
#include "gui/GalleryGrid.h"
#include "gui/GalleryPanel.h"
#include "gui/ListSelection.h"

using nlohmann::json;

namespace {

const Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255};

json Record(int kind)
{
    return CostumeRecord({{"characterKind", kind}}, true, QuadrantPngBase64(4, 4, kWhite, kWhite, kWhite, kWhite));
}

class ManySlotsTest : public FrameTest
{
protected:
    // With `thumbnail`, every slot holds that thumbnail text.
    void Start(const std::vector<std::string>& names, const std::string& thumbnail = {})
    {
        json dictionary = json::object();
        for (std::size_t i = 0; i < names.size(); ++i)
            dictionary[names[i]] = thumbnail.empty() ? Record(static_cast<int>(i) + 1)
                                                     : CostumeRecord({{"characterKind", i + 1}}, true, thumbnail);
        m_path = WriteDefaultSave(SaveFileText(InnerDocument(dictionary)));
        MakeFrame();
        m_frame->Show();
        m_frame->Raise();
        PumpEvents(300);
    }
    // A costume picture holding `kind` with allowR15Mode false.
    wxString WritePicture(const std::string& name, int kind)
    {
        std::string picture, error;
        EXPECT_TRUE(BuildCostumePicture(QuadrantPng(8, 8, kRed, kWhite, kWhite, kRed),
                                        CostumeRecord({{"characterKind", kind}}, false), picture, error))
            << error;
        return wxString::FromUTF8(m_dir.Write(name, picture).u8string());
    }
    std::vector<std::string> Keys() const { return Access().SlotKeys(); }
    std::vector<std::size_t> Selected() const { return SelectedListRows(Access().SlotList()); }

    std::filesystem::path m_path;
};

using Rows = std::vector<std::size_t>;
using Names = std::vector<std::string>;

TEST_F(ManySlotsTest, AddFromPicturesThenRemoveUndoAndMoveSeveral)
{
    Start({"a", "b", "c"});
    const auto ui = Access();
    ASSERT_TRUE(ClickListRow(ui.SlotList(), 0));
    Settle([&] { return ui.ShownSlotKey() == "a"; });

    // Three pictures, the second broken: two new slots at the end, one box
    // naming the broken file, one step to take back.
    const wxString first = WritePicture("first.png", 5);
    const wxString broken = wxString::FromUTF8(m_dir.Write("broken.png", "not a picture").u8string());
    const wxString third = WritePicture("third.png", 6);
    {
        FileDialogAnswers answers({first, broken, third, wxString()});
        wxTEST_DIALOG(
            {
                Key('U', wxMOD_CONTROL | wxMOD_SHIFT);
                Settle([&] { return Keys().size() == 5; });
            },
            ExpectBox("Add from Pictures", "1 of 3 pictures could not be added:\n\nbroken.png: ", wxID_OK, false));
        ASSERT_EQ(answers.Requests().size(), 4u);
        EXPECT_TRUE(answers.Requests()[0].style & wxFD_MULTIPLE);
    }
    ASSERT_EQ(Keys(), (Names{"a", "b", "c", "NewSlot001", "NewSlot002"}));
    EXPECT_EQ(ui.Document().dictionary.at("NewSlot001").at("costumeParameter"), json({{"characterKind", 5}}));
    EXPECT_EQ(ui.Document().dictionary.at("NewSlot002").at("costumeParameter"), json({{"characterKind", 6}}));
    EXPECT_FALSE(ui.Document().dictionary.at("NewSlot002").at("allowR15Mode").get<bool>());
    EXPECT_EQ(Selected(), (Rows{3, 4}));
    EXPECT_EQ(ui.ShownSlotKey(), "NewSlot001");

    // Shift+Down twice from the first row selects three; the last one moved
    // to is shown, and Overwrite and the value box are shut.
    ASSERT_TRUE(ClickListRow(ui.SlotList(), 0));
    Settle([&] { return Selected() == Rows{0}; });
    Key(WXK_DOWN, wxMOD_SHIFT);
    Key(WXK_DOWN, wxMOD_SHIFT);
    Settle([&] { return Selected() == Rows{0, 1, 2}; });
    ASSERT_EQ(Selected(), (Rows{0, 1, 2}));
    EXPECT_EQ(ui.ShownSlotKey(), "c");
    EXPECT_FALSE(ui.Overwrite()->IsEnabled());
    EXPECT_FALSE(ui.ValueText()->IsEnabled());
    EXPECT_TRUE(ui.Export()->IsEnabled());

    // One question naming how many, then all three go in one step.
    wxTEST_DIALOG(
        {
            Key(WXK_DELETE);
            Settle([&] { return Keys().size() == 2; });
        },
        ExpectBox("Remove Costume Slots", "Remove the 3 selected costume slots?", wxID_YES));
    ASSERT_EQ(Keys(), (Names{"NewSlot001", "NewSlot002"}));
    EXPECT_EQ(ui.Document().dictionary.size(), 2u);

    Key('Z', wxMOD_CONTROL);
    Settle([&] { return Keys().size() == 5; });
    ASSERT_EQ(Keys(), (Names{"a", "b", "c", "NewSlot001", "NewSlot002"}));
    EXPECT_EQ(ui.Document().dictionary.at("b"), Record(2));
    EXPECT_EQ(Selected(), (Rows{0, 1, 2}));

    // A block of two moves up past its neighbour as one, and stays selected.
    ASSERT_TRUE(ClickListRow(ui.SlotList(), 1));
    Settle([&] { return Selected() == Rows{1}; });
    Key(WXK_DOWN, wxMOD_SHIFT);
    Settle([&] { return Selected() == Rows{1, 2}; });
    Key(WXK_UP, wxMOD_CONTROL);
    Settle([&] { return Keys().front() == "b"; });
    ASSERT_EQ(Keys(), (Names{"b", "c", "a", "NewSlot001", "NewSlot002"}));
    EXPECT_EQ(Selected(), (Rows{0, 1}));
    EXPECT_EQ(ui.ShownSlotKey(), "c");

    // Each was one step: two undos take back the move and the add. The
    // block is selected where it goes, back and forth.
    Key('Z', wxMOD_CONTROL);
    Settle([&] { return Keys().front() == "a"; });
    EXPECT_EQ(Keys(), (Names{"a", "b", "c", "NewSlot001", "NewSlot002"}));
    EXPECT_EQ(Selected(), (Rows{1, 2}));
    Key('Y', wxMOD_CONTROL);
    Settle([&] { return Keys().front() == "b"; });
    EXPECT_EQ(Selected(), (Rows{0, 1}));
    Key('Z', wxMOD_CONTROL);
    Settle([&] { return Keys().front() == "a"; });
    EXPECT_EQ(Selected(), (Rows{1, 2}));
    Key('Z', wxMOD_CONTROL);
    Settle([&] { return Keys().size() == 3; });
    EXPECT_EQ(Keys(), (Names{"a", "b", "c"}));
}

// Pictures dropped onto the slot list or the Gallery become new slots, as
// Add from Pictures makes them; one picture on the thumbnail still
// overwrites the shown slot.
TEST_F(ManySlotsTest, PicturesDroppedOnTheListOrTheGalleryBecomeNewSlots)
{
    struct Case
    {
        const char* name;
        std::function<wxDropTarget*(const MainFrameTestAccess&)> target;
    };
    const Case cases[] = {
        {"slot list", [](const MainFrameTestAccess& ui) { return ui.SlotList()->GetDropTarget(); }},
        {"Gallery", [](const MainFrameTestAccess& ui) { return ui.Gallery()->GetDropTarget(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (m_frame)
            m_frame->Destroy();
        PumpEvents(50);
        Start({"a", "b"});
        const auto ui = Access();
        ui.SelectSlot(0);
        auto* target = dynamic_cast<wxFileDropTarget*>(c.target(ui));
        ASSERT_NE(target, nullptr);
        wxArrayString files;
        files.Add(WritePicture("one.png", 7));
        files.Add(WritePicture("two.png", 8));
        ASSERT_TRUE(target->OnDropFiles(5, 5, files));
        PumpEvents(50);
        ASSERT_EQ(Keys(), (Names{"a", "b", "NewSlot001", "NewSlot002"}));
        EXPECT_EQ(ui.Document().dictionary.at("NewSlot002").at("costumeParameter"), json({{"characterKind", 8}}));
        EXPECT_EQ(ui.History().UndoName(), std::string("Add from Pictures"));

        // One picture onto the thumbnail: the shown slot takes it.
        ui.SelectSlot(1);
        ASSERT_TRUE(ui.Drop(DropPlace::Thumbnail, {WritePicture("three.png", 9)}));
        EXPECT_EQ(Keys().size(), 4u);
        EXPECT_EQ(ui.Document().dictionary.at("b").at("costumeParameter"), json({{"characterKind", 9}}));
    }
}

} // namespace

// Export with several slots selected writes a picture of each into the
// folder, also from thumbnails long enough to be read where the loaded file
// holds them.
TEST_F(ManySlotsTest, ExportOfSeveralWritesAPictureOfEach)
{
    const std::string thumbnail = Base64Text(PngWithChunksAtEnd({TextChunk("Comment", std::string(20000, 'x'))}));
    ASSERT_GT(thumbnail.size(), kThumbnailSliceMinimum);
    Start({"a", "b", "c"}, thumbnail);
    const auto ui = Access();
    ASSERT_TRUE(ClickListRow(ui.SlotList(), 0));
    Settle([&] { return Selected() == Rows{0}; });
    Key(WXK_DOWN, wxMOD_SHIFT);
    Settle([&] { return Selected() == Rows{0, 1}; });
    ASSERT_EQ(Selected(), (Rows{0, 1}));

    const std::filesystem::path folder = m_dir.Path() / "out";
    std::filesystem::create_directory(folder);
    FileDialogAnswers answers({wxString::FromUTF8(folder.u8string())});
    ui.Press(ui.Export());
    PumpEvents(200);
    ASSERT_EQ(answers.Requests().size(), 1u);

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        written.push_back(entry.path().filename().u8string());
    std::sort(written.begin(), written.end());
    ASSERT_EQ(written, (Names{"a.png", "b.png"}));
    for (const std::string& name : written) {
        CostumePictureTexts texts;
        std::string error;
        ASSERT_TRUE(ReadCostumePicture(ReadAll(folder / name), texts, error)) << name << ": " << error;
        EXPECT_FALSE(texts.thumbnail.empty()) << name;
    }
}

