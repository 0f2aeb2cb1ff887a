/*
 * Checks the main frame as it comes up. MakeFrame from FrameTest builds it and looks for the
 * default save under USERPROFILE. A StatusRecorder captures every status message, and
 * wxTEST_DIALOG answers the modal boxes shown while the frame is built. The tests cover labels,
 * menus, fonts, layout and enabled states with nothing loaded, then the outcome for a missing
 * file, a valid file, a file with no slots, a non-ASCII profile path and a bad inner document. A
 * test that builds a second frame calls TearDown and SetUp in between.
 */
#include "gui/GuiTestSupport.h"

#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/treectrl.h>

#include "core/savefile/SaveFile.h"

using nlohmann::json;

namespace {

// One record shared by every slot in these files; its contents do not matter here.
const json kRecord = CostumeRecord({{"characterKind", 1}});
// The only status message when no save can be found.
const wxString kNoSaveFound = "No save file was found. Use File > Open to choose costume.sav.";

TEST_F(FrameTest, WithoutProfileTheWindowOpensEmpty)
{
    // Without a profile no default path can be formed, so nothing is read.
    wxUnsetEnv("USERPROFILE");
    StatusRecorder status;
    MakeFrame();
    const auto ui = Access();

    // Nothing is loaded; without USERPROFILE the search for a save found none.
    EXPECT_EQ(status.Messages(), std::vector<wxString>{kNoSaveFound});
    EXPECT_EQ(ui.Status(), kNoSaveFound);
    EXPECT_EQ(m_frame->GetTitle(), "Velda Costume Manager / Editor Ver. 0.3a");
    // The client area starts at 1000 by 800.
    EXPECT_EQ(m_frame->GetClientSize(), wxSize(1000, 800));
    EXPECT_TRUE(ui.FilePath().empty());
    EXPECT_TRUE(ui.SlotList()->IsEmpty());
    EXPECT_TRUE(ui.ImportList()->IsEmpty());
    EXPECT_FALSE(ui.SaveEnabled());
    EXPECT_TRUE(ui.FileMenu()->IsEnabled(wxID_OPEN));
    EXPECT_FALSE(ui.Overwrite()->IsEnabled());
    EXPECT_FALSE(ui.Export()->IsEnabled());
    EXPECT_TRUE(ui.SlotCommandsAre(false));
    EXPECT_FALSE(ui.AllowR15Mode()->IsEnabled());
    EXPECT_FALSE(ui.AllowR15Mode()->GetValue());
    EXPECT_FALSE(ui.ValueText()->IsEnabled());
    EXPECT_TRUE(ui.ValueText()->IsEmpty());
    EXPECT_FALSE(ui.Transfer()->IsEnabled());
    EXPECT_TRUE(ui.OpenImport()->IsEnabled());
    EXPECT_EQ(ui.ImportLabel()->GetLabel(), "Empty");
    EXPECT_TRUE(TreeLines(ui.Tree()).empty());
    EXPECT_FALSE(ui.ThumbnailBitmap().IsOk());
    EXPECT_FALSE(ui.ImportThumbnail()->m_bitmap.IsOk());
    EXPECT_EQ(ui.Notebook()->GetSelection(), 0);
}

TEST_F(FrameTest, ControlsMenusAndFontAreAsDesigned)
{
    wxUnsetEnv("USERPROFILE");
    MakeFrame();
    const auto ui = Access();

    EXPECT_EQ(ui.Notebook()->GetPageCount(), 3u);
    EXPECT_EQ(ui.Notebook()->GetPageText(0), "  Edit  ");
    EXPECT_EQ(ui.Notebook()->GetPageText(1), "  Transfer  ");
    EXPECT_EQ(ui.Notebook()->GetPageText(2), "Gallery");
    // Add, Remove and the up and down arrows, in that order.
    const std::vector<wxString> buttonLabels = {"Add", "Remove", wxString(wxUniChar(0x2191)),
                                                wxString(wxUniChar(0x2193))};
    for (std::size_t i = 0; i < buttonLabels.size(); ++i)
        EXPECT_EQ(ui.SlotButtons()[i]->GetLabel(), buttonLabels[i]);
    EXPECT_EQ(ui.Overwrite()->GetLabel(), "Overwrite Selected Costume From File");
    EXPECT_EQ(ui.Export()->GetLabel(), "Export Selected Costume");
    EXPECT_EQ(ui.AllowR15Mode()->GetLabel(), "allowR15Mode");
    EXPECT_EQ(ui.Transfer()->GetLabel(), "<<");
    EXPECT_EQ(ui.OpenImport()->GetLabel(), "Open costume.sav to import from");
    EXPECT_TRUE(ui.ValueText()->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_TRUE(ui.Tree()->HasFlag(wxTR_HIDE_ROOT));

    wxMenuBar* bar = m_frame->GetMenuBar();
    // The titles read as before; Alt and the underlined letter open them.
    const int file = bar->FindMenu("   File   ");
    const int slot = bar->FindMenu("   Costume Slot   ");
    ASSERT_EQ(file, 0);
    ASSERT_GT(slot, file);
    EXPECT_EQ(bar->GetMenuLabel(file), "   &File   ");
    EXPECT_EQ(bar->GetMenuLabel(slot), "   &Costume Slot   ");
    // Edit sits right after File.
    EXPECT_EQ(bar->GetMenuLabel(file + 1), "   &Edit   ");
    EXPECT_EQ(bar->GetMenuLabel(bar->GetMenuCount() - 1), "   &Help   ");
    // Open, Open Recent, Save, a separator and Quit.
    ASSERT_EQ(ui.FileMenu()->GetMenuItemCount(), 5u);
    EXPECT_EQ(ui.FileMenu()->FindItemByPosition(0)->GetId(), wxID_OPEN);
    EXPECT_EQ(ui.FileMenu()->FindItemByPosition(1), ui.OpenRecentItem());
    EXPECT_EQ(ui.FileMenu()->FindItemByPosition(2)->GetId(), wxID_SAVE);
    // Position 3 is the separator.
    EXPECT_EQ(ui.FileMenu()->FindItemByPosition(4)->GetId(), wxID_EXIT);
    EXPECT_EQ(ui.FileMenu()->FindItem(wxID_OPEN)->GetHelp(), "Open an existing document");
    EXPECT_EQ(ui.FileMenu()->FindItem(wxID_SAVE)->GetHelp(), "Save current document");

    struct Item
    {
        int id;
        // The full label, with its mnemonic and accelerator.
        const char* label;
        // The same label with both stripped.
        const char* text;
        // Help texts begin with a space.
        const char* help;
    };
    // Visible texts as before, with a mnemonic each.
    const Item items[] = {
        {ID_MOVE_SLOT_UP, "Move Slot &Up\tCtrl-Up", "Move Slot Up", " Shift currently selected costume slot up."},
        {ID_MOVE_SLOT_DOWN, "Move Slot &Down\tCtrl-Down", "Move Slot Down",
         " Shift currently selected costume slot down."},
        {ID_ADD_SLOT, "&Add Slot\tCtrl-U", "Add Slot", " Add an empty costume slot at the currently selected position."},
        {ID_DELETE_SLOT, "D&elete Slot\tDel", "Delete Slot", " Delete the currently selected costume slot."},
        {ID_ADD_FROM_PICTURES, "Add from &Pictures...\tCtrl-Shift-U", "Add from Pictures...",
         " Add a costume slot at the end for each costume picture chosen."},
    };
    // The four costume code and picture items follow these.
    ASSERT_EQ(ui.SlotMenu()->GetMenuItemCount(), 9u);
    // Only the first five are checked. All of them start disabled because no slot is shown.
    for (std::size_t i = 0; i < 5; ++i) {
        wxMenuItem* item = ui.SlotMenu()->FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), items[i].id);
        EXPECT_EQ(item->GetItemLabel(), items[i].label);
        EXPECT_EQ(item->GetItemLabelText(), items[i].text);
        EXPECT_EQ(item->GetHelp(), items[i].help);
        EXPECT_FALSE(item->IsEnabled());
    }

    const double normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
    // Both fonts are 1.1 times the system GUI font, within 0.01 point.
    EXPECT_NEAR(m_frame->GetFont().GetFractionalPointSize(), normal * 1.1, 0.01);
    EXPECT_NEAR(ui.SlotList()->GetFont().GetFractionalPointSize(), normal * 1.1, 0.01);
}

TEST_F(FrameTest, LayoutPlacesThumbnailListButtonsAndNotebook)
{
    wxUnsetEnv("USERPROFILE");
    MakeFrame();
    // Shown so that the sizers lay the controls out at their real size.
    m_frame->Show();
    PumpEvents();
    const auto ui = Access();

    const wxRect thumb = ui.Thumbnail()->GetRect();
    const wxRect list = ui.SlotList()->GetRect();
    const wxRect notebook = ui.Notebook()->GetRect();
    // The thumbnail is 200 by 320 pixels, while the gaps are 10 DIP.
    EXPECT_EQ(thumb.GetSize(), wxSize(200, 320));
    EXPECT_EQ(thumb.GetTop(), m_frame->FromDIP(10));
    // Centred over the list, to within a pixel.
    EXPECT_NEAR(thumb.GetLeft() + thumb.GetWidth() / 2.0, list.GetLeft() + list.GetWidth() / 2.0, 1.0);
    // GetBottom is the last row inside the thumbnail, so +1 is the first row below it, followed by
    // a 10 DIP gap.
    EXPECT_EQ(list.GetTop(), thumb.GetBottom() + 1 + m_frame->FromDIP(10));
    EXPECT_GT(list.GetHeight(), 200);
    EXPECT_EQ(notebook.GetLeft(), list.GetRight() + 1 + m_frame->FromDIP(10));
    // The notebook reaches the last column of the 1000-pixel client area.
    EXPECT_EQ(notebook.GetRight(), 999);
    // The width is shared 8:10 between the left column and the notebook.
    EXPECT_NEAR(double(list.GetWidth() + 2 * m_frame->FromDIP(10)) / notebook.GetWidth(), 0.8, 0.02);

    const auto buttons = ui.SlotButtons();
    // The buttons come in pairs of equal width. Add starts at the list's left edge, Remove ends at
    // its right edge, and the arrows sit on a lower row.
    EXPECT_EQ(buttons[0]->GetSize().x, buttons[1]->GetSize().x);
    EXPECT_EQ(buttons[2]->GetSize().x, buttons[3]->GetSize().x);
    EXPECT_EQ(buttons[0]->GetPosition().x, list.GetLeft());
    EXPECT_EQ(buttons[1]->GetRect().GetRight(), list.GetRight());
    EXPECT_GT(buttons[2]->GetPosition().y, buttons[0]->GetPosition().y);

    // Once on screen, texts get room for the larger font.
    m_frame->FitControlsToFont();
    ui.Notebook()->SetSelection(1);
    PumpEvents();
    // The import label must at least fit its "Empty" text in the current font.
    EXPECT_GE(ui.ImportLabel()->GetSize().x, ui.ImportLabel()->GetTextExtent("Empty").x);
    EXPECT_GE(ui.Transfer()->GetSize().x, m_frame->FromDIP(30));
    EXPECT_GE(ui.Transfer()->GetSize().y, m_frame->FromDIP(30));
    EXPECT_EQ(ui.ImportThumbnail()->GetSize(), wxSize(200, 320));

    // Extra room goes to the lists, never to the thumbnails.
    const int listHeight = list.GetHeight();
    // The client area grows by 400 by 300.
    m_frame->SetClientSize(1400, 1100);
    PumpEvents();
    EXPECT_EQ(ui.Thumbnail()->GetSize(), wxSize(200, 320));
    EXPECT_EQ(ui.ImportThumbnail()->GetSize(), wxSize(200, 320));
    // All 300 extra pixels of height go to the list.
    EXPECT_EQ(ui.SlotList()->GetSize().y, listHeight + 300);

    // A column narrower than the thumbnail shrinks it in its 5:8 shape. The
    // menu bar is as wide as its titles and would keep the window wider.
    wxMenuBar* bar = m_frame->GetMenuBar();
    m_frame->SetMenuBar(nullptr); // detaches without deleting it
    m_frame->SetClientSize(150, 800);
    PumpEvents();
    const wxSize narrow = ui.Thumbnail()->GetSize();
    m_frame->SetMenuBar(bar);
    EXPECT_LT(narrow.x, 200);
    // The 5:8 shape means height = width × 8 / 5; a width of 100 gives 160.
    EXPECT_NEAR(narrow.y, narrow.x * 8 / 5.0, 1.0);
}

TEST_F(FrameTest, MissingDefaultFileIsReportedBeforeTheWindowOpens)
{
    StatusRecorder status;
    // The profile lies in the test directory, but no save was written there. Reading fails, then a
    // format box follows.
    wxTEST_DIALOG(MakeFrame(), ExceptionBox("costume.sav: No such file or directory"),
                  ExpectBox("Incorrect File", "Incorrect Data Format"));
    const auto ui = Access();

    // The default path is joined from the profile and a fixed suffix.
    const wxString expectedPath = m_dir.Path().string() + "/AppData/LocalLow/Brightfen/Thornvale/costume.sav";
    EXPECT_EQ(ui.FilePath(), expectedPath);
    EXPECT_EQ(status.Messages(),
              (std::vector<wxString>{"Reading File: " + expectedPath, "Parsed Data", "Failed To Parse Data"}));
    EXPECT_EQ(ui.Status(), "Failed To Parse Data");
    EXPECT_TRUE(ui.SlotList()->IsEmpty());
    EXPECT_FALSE(ui.SaveEnabled());
    EXPECT_FALSE(ui.Overwrite()->IsEnabled());
    // The boxes came during construction, before any Show.
    EXPECT_FALSE(m_frame->IsShown());
}

TEST_F(FrameTest, ValidDefaultFileListsItsSlots)
{
    // Written with saveFileVersion 9, which the loaded document must keep.
    WriteDefaultSave(SaveFileText(InnerDocument(
        {{"b", kRecord}, {"a", kRecord}, {"Player010", kRecord}, {"Player002", kRecord}}, 9)));
    StatusRecorder status;
    MakeFrame();
    const auto ui = Access();

    // Listed in byte order, with capitals before lower case, not in file order.
    EXPECT_EQ(ui.SlotNames(), (std::vector<wxString>{"Player002", "Player010", "a", "b"}));
    EXPECT_EQ(ui.SlotList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(ui.Document().saveFileVersion, 9u);
    EXPECT_TRUE(ui.SaveEnabled());
    // Overwrite needs a shown slot to write to.
    EXPECT_FALSE(ui.Overwrite()->IsEnabled());
    EXPECT_FALSE(ui.Export()->IsEnabled());
    EXPECT_TRUE(ui.SlotCommandsAre(false));
    // No slot has been added, so the counter used for new names is still 0.
    EXPECT_EQ(ui.SlotCounter(), 0u);
    const wxString path = ui.FilePath();
    EXPECT_EQ(status.Messages(), (std::vector<wxString>{"Reading File: " + path, "Parsed Data",
                                                        "Loading Costume Save Data", "Costume Save Data Loaded"}));
    EXPECT_EQ(ui.Status(), "Costume Save Data Loaded");
}

TEST_F(FrameTest, DefaultFileWithoutSlotsKeepsOverwriteDisabled)
{
    // An empty object and a null dictionary both load as a file with no slots.
    for (const json& dictionary : {json::object(), json(nullptr)}) {
        WriteDefaultSave(SaveFileText(InnerDocument(dictionary)));
        MakeFrame();
        EXPECT_TRUE(Access().SlotList()->IsEmpty());
        EXPECT_TRUE(Access().SaveEnabled());
        EXPECT_FALSE(Access().Overwrite()->IsEnabled());
        // Resets the fixture so the next MakeFrame starts fresh.
        TearDown();
        SetUp();
    }
}

TEST_F(FrameTest, ProfileFolderWithNonAsciiNameAndTrailingSeparator)
{
    const auto profile = m_dir.Path() / std::filesystem::u8path("Jöran ☃ profile");
    // The suffix begins with a separator.
    const std::string suffix = DefaultSaveFileSuffix('/');
    m_dir.Write(std::filesystem::u8path("Jöran ☃ profile" + suffix),
                SaveFileText(InnerDocument({{"Kostüm", kRecord}})));
    // A trailing separator on the profile, so joining the suffix gives a double slash.
    const wxString value = wxString::FromUTF8(profile.u8string()) + "/";
    // Set as the bytes a UTF-8 system holds, whatever the test's locale.
    ASSERT_EQ(setenv("USERPROFILE", value.utf8_str(), 1), 0);

    MakeFrame();
    EXPECT_EQ(Access().FilePath(), value + wxString::FromUTF8(suffix)); // joined as is: "//AppData"
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{wxString::FromUTF8("Kostüm")}));
    EXPECT_TRUE(Access().SaveEnabled());
}

TEST_F(FrameTest, FaultBehindAnAcceptedOuterLayerIsShownAndLoadsNothing)
{
    // The outer keys and values layer is valid, but the inner document's dictionary is an array.
    WriteDefaultSave(json{{"keys", {"costume"}}, {"values", {"{\"saveFileVersion\":1,\"dictionary\":[1]}"}}}.dump());
    StatusRecorder status;
    wxTEST_DIALOG(MakeFrame(), ExceptionBox("dictionary must be an object or null"));
    const auto ui = Access();

    EXPECT_TRUE(ui.SlotList()->IsEmpty());
    // Nothing from the bad document is kept, so Save stays off.
    EXPECT_TRUE(ui.Document().dictionary.is_null());
    EXPECT_FALSE(ui.SaveEnabled());
    EXPECT_FALSE(ui.Overwrite()->IsEnabled());
    EXPECT_EQ(status.Messages().back(), "Failed To Load Costume Save Data");
}

} // namespace
