// Costume codes through the real window: Copy Costume Code puts the selected
// slots on the clipboard, Paste Costume Code in another file adds them, a code
// in a text file dropped on the list does too, and a mangled one is refused.

#include "gui/GuiTestSupport.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "core/picture/PlaceholderThumbnail.h"
#include "core/savefile/ThumbnailText.h"
#include "gui/ListSelection.h"

using nlohmann::json;

namespace {

const Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255};

// Builds a costume record whose parameters differ only by characterKind, with the flag set for
// even kinds: Record(2) gets true, Record(1) and Record(3) get false. Every record carries the
// same small four-quadrant picture, so equal records mean the paste carried parameters, flag and
// thumbnail alike.
json Record(int kind)
{
    return CostumeRecord({{"characterKind", kind}, {"hat", "tall"}}, kind % 2 == 0,
                         QuadrantPngBase64(4, 6, kRed, kWhite, kWhite, kRed));
}

// Gives an empty string when the clipboard cannot be opened or holds no text, so the Settle polls
// below keep waiting instead of failing.
wxString ClipboardText()
{
    wxClipboardLocker clipboard;
    wxTextDataObject data;
    if (!clipboard || !wxTheClipboard->GetData(data))
        return wxString();
    return data.GetText();
}

// The ASSERTs only stop this helper, not the calling test.
void SetClipboardText(const wxString& text)
{
    wxClipboardLocker clipboard;
    ASSERT_TRUE(!!clipboard);
    ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(text)));
}

class CostumeCodeTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The opened save holds slots a, b and c of kinds 1, 2 and 3; other.sav holds only slot x
        // of kind 9, which the paste and drop tests open as their target.
        WriteDefaultSave(SaveFileText(InnerDocument({{"a", Record(1)}, {"b", Record(2)}, {"c", Record(3)}})));
        m_other = m_dir.Write("other.sav", SaveFileText(InnerDocument({{"x", Record(9)}})));
        MakeFrame();
        m_frame->Show();
        m_frame->Raise();
        // Shows and raises the window and lets events run first, so the key presses and clicks in
        // the tests go to a window that is on screen.
        PumpEvents(300);
    }
    std::vector<std::size_t> Selected() const { return SelectedListRows(Access().SlotList()); }
    void OpenOther()
    {
        // Answers the Open dialog with other.sav; the assertion on the keys confirms the window
        // switched files before anything is pasted.
        FileDialogAnswers answers({wxString::FromUTF8(m_other.u8string())});
        Access().Command(wxID_OPEN);
        PumpEvents(100);
        ASSERT_EQ(Access().SlotKeys(), std::vector<std::string>{"x"});
        // The slot commands, Paste among them, wait for a slot to be chosen.
        Access().SelectSlot(0);
    }
    // Passes the record through DetachThumbnail before returning it, so tests can compare it
    // directly with a record built by Record.
    json RecordAt(std::size_t row) const
    {
        const auto ui = Access();
        json record = ui.Document().dictionary.at(ui.SlotKeys().at(row));
        DetachThumbnail(ui.Document(), record);
        return record;
    }

    std::filesystem::path m_other;
};

} // namespace

// Selects rows 0 and 1 with a click and Shift+Down, copies them with Ctrl+Shift+C, then pastes
// them into other.sav, where they become NewSlot001 and NewSlot002 after x.
TEST_F(CostumeCodeTest, CopyThenPasteIntoAnotherFile)
{
    const auto ui = Access();
    ASSERT_TRUE(ClickListRow(ui.SlotList(), 0));
    Settle([&] { return Selected() == std::vector<std::size_t>{0}; });
    Key(WXK_DOWN, wxMOD_SHIFT);
    Settle([&] { return Selected() == std::vector<std::size_t>{0, 1}; });
    ASSERT_EQ(Selected(), (std::vector<std::size_t>{0, 1}));
    const json a = RecordAt(0), b = RecordAt(1);

    // Seeds the clipboard with text that is not a code, so the Settle below can only end on a
    // freshly copied code.
    SetClipboardText("nothing yet");
    Key('C', wxMOD_CONTROL | wxMOD_SHIFT);
    Settle([&] { return ClipboardText().StartsWith("VCC1-"); });
    const wxString code = ClipboardText();
    ASSERT_TRUE(code.StartsWith("VCC1-")) << code;
    EXPECT_NE(ui.Status().Find("2 slots"), wxNOT_FOUND) << ui.Status();

    OpenOther();
    Key('V', wxMOD_CONTROL | wxMOD_SHIFT);
    Settle([&] { return ui.SlotKeys().size() == 3; });
    ASSERT_EQ(ui.SlotKeys(), (std::vector<std::string>{"x", "NewSlot001", "NewSlot002"}));
    EXPECT_EQ(RecordAt(1), a);
    EXPECT_EQ(RecordAt(2), b);
    EXPECT_EQ(Selected(), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(ui.EditMenu()->GetLabelText(ID_UNDO_STEP), "Undo Paste Costume Code");

    // One step takes both back.
    ui.Command(ID_UNDO_STEP);
    PumpEvents(100);
    EXPECT_EQ(ui.SlotKeys(), std::vector<std::string>{"x"});
}

// Slot c (Record(3)) is copied twice; the code without its picture must be the shorter. Pasted, it
// yields Record(3) with the placeholder thumbnail text, and the window shows a placeholder-wide
// picture.
TEST_F(CostumeCodeTest, WithoutPictureTheSlotShowsThePlaceholder)
{
    const auto ui = Access();
    ui.SelectSlot(2);
    ui.Command(ID_COPY_CODE_WITHOUT_PICTURE);
    const wxString shortCode = ClipboardText();
    ui.Command(ID_COPY_CODE);
    EXPECT_LT(shortCode.size(), ClipboardText().size());

    SetClipboardText(shortCode);
    OpenOther();
    ui.Command(ID_PASTE_CODE);
    PumpEvents(100);
    ASSERT_EQ(ui.SlotKeys().size(), 2u);
    json expected = Record(3);
    expected["base64ThumbnailImage"] = PlaceholderThumbnailText();
    EXPECT_EQ(RecordAt(1), expected);
    EXPECT_TRUE(ui.ThumbnailBitmap().IsOk());
    EXPECT_EQ(ui.ThumbnailBitmap().GetWidth(), static_cast<int>(kPlaceholderWidth));
}

// The code is cut into 50-character lines ending in CRLF, with a heading line first; a
// 120-character code becomes lines of 50, 50 and 20. The upper-case .TXT extension and the
// wrapping must not stop the drop from finding the code.
TEST_F(CostumeCodeTest, ACodeInATextFileDroppedOnTheListAddsItsCostumes)
{
    const auto ui = Access();
    ui.SelectSlot(0);
    ui.Command(ID_COPY_CODE);
    const std::string code = ClipboardText().ToStdString();
    std::string wrapped;
    for (std::size_t i = 0; i < code.size(); i += 50)
        wrapped += code.substr(i, 50) + "\r\n";
    const auto file = m_dir.Write("code.TXT", "My costume:\r\n" + wrapped);
    OpenOther();
    ASSERT_TRUE(m_frame->DropFilesOnSlots(wxArrayString(1, wxString::FromUTF8(file.u8string()))));
    PumpEvents(100);
    ASSERT_EQ(ui.SlotKeys().size(), 2u);
    EXPECT_EQ(RecordAt(1), Record(1));
}

// Cutting the last two characters must give a "cut short" box and leave both the dictionary text
// and the three slots of the first file untouched.
TEST_F(CostumeCodeTest, AMangledCodeIsRefusedAndNothingIsAdded)
{
    const auto ui = Access();
    ui.SelectSlot(0);
    ui.Command(ID_COPY_CODE);
    const wxString code = ClipboardText();
    SetClipboardText(code.Left(code.size() - 2));
    const std::string before = ui.Document().dictionary.dump();
    wxTEST_DIALOG(ui.Command(ID_PASTE_CODE), ExpectBox("Paste Costume Code", "cut short", wxID_OK, false));
    EXPECT_EQ(ui.Document().dictionary.dump(), before);
    EXPECT_EQ(ui.SlotKeys().size(), 3u);
}
