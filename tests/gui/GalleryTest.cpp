#include "gui/GuiTestSupport.h"

#include <wx/notebook.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status // an X11 macro; the tests read the window's status line

#include "gui/GalleryGrid.h"
#include "gui/GalleryPanel.h"
#include "gui/SlotListKeys.h"
#include "core/picture/Base64.h"

using nlohmann::json;

namespace {

json Slot(const json& parameters, const json& thumbnail = nullptr)
{
    return CostumeRecord(parameters, true, thumbnail);
}

std::string OneColour(Rgba colour)
{
    return QuadrantPngBase64(8, 8, colour, colour, colour, colour);
}

class GalleryTest : public FrameTest
{
protected:
    void Start(const json& dictionary)
    {
        WriteDefaultSave(SaveFileText(InnerDocument(dictionary)));
        MakeFrame();
        m_frame->Show();
        m_frame->Raise();
        PumpEvents(300);
    }
    GalleryPanel* Gallery() const { return Access().Gallery(); }
    GalleryGrid* Grid() const { return Gallery()->Grid(); }
    wxNotebook* Notebook() const { return Access().Notebook(); }
    bool GalleryOpen() const { return Notebook()->GetCurrentPage() == Gallery(); }
    void OpenGallery()
    {
        Notebook()->SetSelection(static_cast<size_t>(Notebook()->FindPage(Gallery())));
        PumpEvents(300);
    }
    int Selection() const { return Access().SlotList()->GetSelection(); }
    // The keys of the slots the gallery shows, in order.
    std::vector<std::string> ShownKeys() const
    {
        std::vector<std::string> keys;
        for (int row : Grid()->Shown())
            keys.push_back(Grid()->Keys().at(static_cast<std::size_t>(row)));
        return keys;
    }
    std::vector<std::string> ListKeys() const { return Access().SlotKeys(); }
    // Waits (bounded) for something that travels through the X server.
    bool Eventually(const std::function<bool()>& done)
    {
        wxStopWatch watch;
        while (!done() && watch.Time() < 3000)
            PumpEvents(30);
        PumpEvents(50);
        return done();
    }
    void ClickCell(int cell, bool twice = false)
    {
        const wxRect rect = Grid()->PictureRect(cell);
        ASSERT_FALSE(rect.IsEmpty()) << "cell " << cell << " is not on screen";
        wxUIActionSimulator simulator;
        simulator.MouseMove(Grid()->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
        PumpEvents(600); // far from an earlier click: no double click by accident
        if (twice)
            simulator.MouseDblClick();
        else
            simulator.MouseClick();
    }
};

TEST_F(GalleryTest, ClicksAndKeysSelectAndShowTheSlotAndTheMarkFollowsTheList)
{
    json dictionary = json::object();
    for (int i = 0; i < 10; ++i)
        dictionary["s0" + std::to_string(i)] =
            Slot({{"characterKind", i}}, OneColour({static_cast<std::uint8_t>(20 * i), 0, 0, 255}));
    Start(dictionary);
    OpenGallery();
    ASSERT_EQ(ShownKeys(), ListKeys());
    const int columns = Grid()->Columns();
    ASSERT_GE(columns, 3);

    ClickCell(3);
    ASSERT_TRUE(Eventually([&] { return Selection() == 3; }));
    EXPECT_EQ(Access().ShownSlotKey(), "s03");
    EXPECT_TRUE(Access().ThumbnailBitmap().IsOk());
    EXPECT_EQ(Access().Status(), "Costume Slot Loaded: s03");
    EXPECT_EQ(Grid()->SelectedRow(), 3);
    EXPECT_TRUE(GalleryOpen());

    // Each key moves to its cell, then selects and shows that slot.
    struct Step
    {
        int key;
        int row;
    };
    const Step steps[] = {{WXK_RIGHT, 4},           {WXK_LEFT, 3},      {WXK_DOWN, 3 + columns},
                          {WXK_UP, 3},              {WXK_END, 9},       {WXK_HOME, 0},
                          {WXK_PAGEDOWN, 9},        {WXK_PAGEUP, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        Key(step.key);
        EXPECT_TRUE(Eventually([&] { return Selection() == step.row; }));
        EXPECT_EQ(Access().ShownSlotKey(), "s0" + std::to_string(step.row));
        EXPECT_EQ(Grid()->SelectedRow(), step.row);
    }

    // Choosing in the list moves the mark.
    Access().SelectSlot(6);
    PumpEvents(50);
    EXPECT_EQ(Grid()->SelectedRow(), 6);
    EXPECT_EQ(Grid()->CurrentCell(), 6);

    // A double click shows the slot and opens it for editing.
    ClickCell(2, true);
    EXPECT_TRUE(Eventually([&] { return Notebook()->GetCurrentPage() != Gallery(); }));
    EXPECT_EQ(Notebook()->GetSelection(), 0);
    EXPECT_EQ(Selection(), 2);
    EXPECT_EQ(Access().ShownSlotKey(), "s02");
}

TEST_F(GalleryTest, FilterNarrowsOnNameAndParameterTextAndItsKeysWork)
{
    Start({{"RedHat", Slot({{"characterKind", 1}})},
           {"Player001", Slot({{"characterKind", 1}, {"top", "Blue Shirt"}})},
           {"Player002", Slot({{"characterKind", 2}, {"hat", {{"brim", "Wide"}}}})},
           {"Player003", Slot({{"characterKind", 3}, {"colours", {"green", 0.25}}})}});
    // Ctrl+F from the slot list opens the page and the field.
    ClickListRow(Access().SlotList(), 0);
    ASSERT_EQ(Selection(), 0);
    Key('F', wxMOD_CONTROL);
    ASSERT_TRUE(Eventually([&] { return GalleryOpen() && wxWindow::FindFocus() == Gallery()->FilterField(); }));
    EXPECT_EQ(Gallery()->CountLabel()->GetLabel(), "4 of 4");

    wxUIActionSimulator typing;
    typing.Text("hat");
    EXPECT_TRUE(Eventually([&] { return Gallery()->FilterField()->GetValue() == "hat"; }));
    EXPECT_EQ(ShownKeys(), (std::vector<std::string>{"Player002", "RedHat"})); // a key, a name
    EXPECT_EQ(Gallery()->CountLabel()->GetLabel(), "2 of 4");

    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"SHIRT", {"Player001"}},             // a value, any case
        {"brim", {"Player002"}},              // a key deep down
        {"0.25", {"Player003"}},              // a number
        {"player00", {"Player001", "Player002", "Player003"}},
        {"purple", {}},
    };
    for (const auto& [text, keys] : cases) {
        Gallery()->FilterField()->SetValue(text);
        EXPECT_EQ(ShownKeys(), keys) << text;
        EXPECT_EQ(Gallery()->CountLabel()->GetLabel(),
                  wxString::Format("%d of 4", static_cast<int>(keys.size()))) << text;
    }

    // Enter selects and shows the first slot still shown.
    Gallery()->FilterField()->SetValue("wide");
    Gallery()->FilterField()->SetFocus();
    PumpEvents(50);
    Key(WXK_RETURN);
    ASSERT_TRUE(Eventually([&] { return Access().ShownSlotKey() == "Player002"; }));
    EXPECT_EQ(Access().SlotList()->GetStringSelection(), "Player002");
    EXPECT_EQ(Grid()->SelectedRow(), 1);

    // Escape clears the field; Down moves into the grid at the selected slot.
    Key(WXK_ESCAPE);
    ASSERT_TRUE(Eventually([&] { return Gallery()->FilterField()->IsEmpty(); }));
    EXPECT_EQ(ShownKeys(), ListKeys());
    EXPECT_EQ(Gallery()->CountLabel()->GetLabel(), "4 of 4");
    Key(WXK_DOWN);
    ASSERT_TRUE(Eventually([&] { return wxWindow::FindFocus() == Grid(); }));
    EXPECT_EQ(Grid()->CurrentCell(), 1);
    Key(WXK_RIGHT);
    EXPECT_TRUE(Eventually([&] { return Access().ShownSlotKey() == "Player003"; }));
}

TEST_F(GalleryTest, FollowsAddDeleteMoveAndTheFilterToo)
{
    Start({{"a", Slot({{"characterKind", 1}})}, {"b", Slot({{"characterKind", 1}})}, {"c", Slot({{"characterKind", 1}})}});
    OpenGallery();
    Access().SelectSlot(1);
    PumpEvents(50);
    struct Step
    {
        const char* name;
        int command;
        std::vector<std::string> keys;
        int selected;
    };
    const Step steps[] = {
        {"add", ID_ADD_SLOT, {"a", "b", "NewSlot001", "c"}, 2},
        {"move up", ID_MOVE_SLOT_UP, {"a", "NewSlot001", "b", "c"}, 1},
        {"move down", ID_MOVE_SLOT_DOWN, {"a", "b", "NewSlot001", "c"}, 2},
        {"delete", ID_DELETE_SLOT, {"a", "b", "c"}, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Access().Command(step.command);
        PumpEvents(50);
        ASSERT_EQ(ListKeys(), step.keys);
        EXPECT_EQ(ShownKeys(), step.keys);
        EXPECT_EQ(Grid()->SelectedRow(), step.selected);
        EXPECT_EQ(Gallery()->CountLabel()->GetLabel(),
                  wxString::Format("%d of %d", static_cast<int>(step.keys.size()), static_cast<int>(step.keys.size())));
    }

    // A filter in force is applied to the changed document.
    Gallery()->FilterField()->SetValue("newslot");
    EXPECT_TRUE(ShownKeys().empty());
    Access().Command(ID_ADD_SLOT);
    PumpEvents(50);
    EXPECT_EQ(ShownKeys(), (std::vector<std::string>{"NewSlot002"}));
    EXPECT_EQ(Gallery()->CountLabel()->GetLabel(), "1 of 4");
    Access().Command(ID_DELETE_SLOT);
    PumpEvents(50);
    EXPECT_TRUE(ShownKeys().empty());
    EXPECT_EQ(Gallery()->CountLabel()->GetLabel(), "0 of 3");
}

// What the screen shows at a point of a window, read back from the X server.
wxColour ScreenColour(wxWindow* window, const wxPoint& point)
{
    const wxPoint at = window->ClientToScreen(point);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        ADD_FAILURE() << "cannot open the X display";
        return wxColour();
    }
    wxColour colour;
    if (XImage* shot = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, 1, AllPlanes, ZPixmap)) {
        const unsigned long pixel = XGetPixel(shot, 0, 0);
        colour.Set((pixel & shot->red_mask) >> 16, (pixel & shot->green_mask) >> 8, pixel & shot->blue_mask);
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return colour;
}

TEST_F(GalleryTest, ThumbnailsThatCannotBeDecodedShowThePlaceholderWithoutABox)
{
    const std::string gif = EncodeBase64(reinterpret_cast<const std::uint8_t*>("GIF89a"), 6);
    const std::string huge = BlankPng(26000, 26000);
    // In list order (key order): each slot and what its picture area shows.
    Start({{"1 good", Slot({{"characterKind", 1}}, OneColour({0, 0, 255, 255}))},
           {"2 not base64", Slot({{"characterKind", 1}}, "not base64!")},
           {"3 not a png", Slot({{"characterKind", 1}}, gif)},
           {"4 too big", Slot({{"characterKind", 1}},
                              EncodeBase64(reinterpret_cast<const std::uint8_t*>(huge.data()),
                                           static_cast<std::uint32_t>(huge.size())))},
           {"5 none", Slot({{"characterKind", 1}})},
           {"6 good", Slot({{"characterKind", 1}}, OneColour({0, 255, 0, 255}))}});
    // Any message box fails the test (the window tests' dialog hook).
    OpenGallery();
    const wxColour expected[] = {wxColour(0, 0, 255), GalleryGrid::kPlaceholderColour,
                                 GalleryGrid::kPlaceholderColour, GalleryGrid::kPlaceholderColour,
                                 GalleryGrid::kPlaceholderColour, wxColour(0, 255, 0)};
    for (int cell = 0; cell < 6; ++cell) {
        SCOPED_TRACE(cell);
        const wxRect picture = Grid()->PictureRect(cell);
        ASSERT_FALSE(picture.IsEmpty());
        const wxPoint middle = picture.GetPosition() + wxPoint(picture.width / 2, picture.height / 2);
        EXPECT_TRUE(Eventually([&] { return ScreenColour(Grid(), middle) == expected[cell]; }))
            << ScreenColour(Grid(), middle).GetAsString(wxC2S_HTML_SYNTAX);
    }
    // Looking changed nothing: the broken slot is still as it was, and nothing is shown.
    EXPECT_EQ(Access().Document().dictionary.at("2 not base64").at("base64ThumbnailImage"), "not base64!");
    EXPECT_FALSE(Access().Document().dictionary.at("5 none").contains("base64ThumbnailImage"));
    EXPECT_EQ(Selection(), wxNOT_FOUND);
}

// Cells are priced from their headers: a small file declaring a huge picture
// is never decoded, and a screen of the largest allowed pictures is made over
// several short paints rather than one long one.
TEST_F(GalleryTest, LargePicturesFillInOverSeveralPaintsAndBombsShowThePlaceholder)
{
    const std::string bomb = BlankPng(4096, 4096);
    const std::string large = QuadrantPngBase64(512, 512, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255},
                                                {255, 0, 0, 255});
    json slots = {{"0 bomb", Slot({{"characterKind", 1}}, EncodeBase64(reinterpret_cast<const std::uint8_t*>(bomb.data()),
                                                                     static_cast<std::uint32_t>(bomb.size())))}};
    const int perPaint = static_cast<int>(kGalleryPaintPixels / kGalleryMaxPicturePixels);
    for (int i = 1; i <= perPaint + 4; ++i)
        slots[std::to_string(10 + i) + " large"] = Slot({{"characterKind", 1}}, large);
    Start(slots);
    m_frame->SetClientSize(1400, 1000);
    OpenGallery();
    const int onScreen = std::min(perPaint + 5, Grid()->Columns() * static_cast<int>(Grid()->GetVisibleRowsEnd() - Grid()->GetVisibleRowsBegin()));
    ASSERT_GE(onScreen, perPaint + 2);

    // One paint with every picture to make again: only what its budget allows.
    Grid()->ForgetPictures();
    Grid()->Refresh();
    Grid()->Update();
    const std::size_t madeInOnePaint = Grid()->Cache().Count();
    EXPECT_GT(Grid()->CellsWaiting(), 0);
    // The bomb is priced, not decoded, and the large ones within the budget.
    EXPECT_LE(madeInOnePaint, static_cast<std::size_t>(1 + perPaint));

    // The paints that follow at once make the rest.
    EXPECT_TRUE(Eventually([&] { return Grid()->CellsWaiting() == 0 && Grid()->Cache().Count() >= static_cast<std::size_t>(onScreen); }));
    for (int cell = 0; cell < onScreen; ++cell) {
        SCOPED_TRACE(cell);
        const wxRect picture = Grid()->PictureRect(cell);
        const wxPoint middle = picture.GetPosition() + wxPoint(picture.width / 2, picture.height / 2);
        const wxColour expected = cell == 0 ? GalleryGrid::kPlaceholderColour : wxColour(255, 0, 0);
        EXPECT_TRUE(Eventually([&] { return ScreenColour(Grid(), middle) == expected; }))
            << ScreenColour(Grid(), middle).GetAsString(wxC2S_HTML_SYNTAX);
    }
}

} // namespace

// Moving the cursor shows each slot and reports a broken one in the status
// line, never in a box; Enter and a double click give the list's box.
TEST_F(GalleryTest, BrowsingReportsBrokenSlotsInTheStatusLineAndChoosingInABox)
{
    const wxString recordError = "[json.exception.type_error.304] cannot use at() with string";
    Start({{"1 good", Slot({{"characterKind", 1}}, OneColour({0, 0, 255, 255}))},
           {"2 bad picture", Slot({{"characterKind", 1}}, "not base64!")},
           {"3 bad record", "not a record"},
           {"4 good", Slot({{"characterKind", 1}}, OneColour({0, 255, 0, 255}))}});
    OpenGallery();
    // Any box while browsing fails the test (the window tests' dialog hook).
    ClickCell(0);
    ASSERT_TRUE(Eventually([&] { return Selection() == 0; }));
    struct Step
    {
        int key;
        int row;
        wxString status;
    };
    const Step steps[] = {
        {WXK_RIGHT, 1, "Costume Slot Loaded: 2 bad picture - Failed to load image."},
        {WXK_RIGHT, 2, "Error Loading Costume Slot: 3 bad record - " + recordError},
        {WXK_RIGHT, 3, "Costume Slot Loaded: 4 good"},
        {WXK_HOME, 0, "Costume Slot Loaded: 1 good"},
        {WXK_END, 3, "Costume Slot Loaded: 4 good"},
        {WXK_LEFT, 2, "Error Loading Costume Slot: 3 bad record - " + recordError},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.status);
        Key(step.key);
        EXPECT_TRUE(Eventually([&] { return Selection() == step.row && Access().Status() == step.status; }))
            << Access().Status();
        EXPECT_EQ(Access().ShownSlotKey(), Grid()->Keys().at(static_cast<std::size_t>(step.row)));
    }
    ASSERT_EQ(Selection(), 2);

    // Enter on the broken record: the box choosing it in the list gives.
    const auto pressEnter = [&] {
        Key(WXK_RETURN);
        PumpEvents(500);
    };
    wxTEST_DIALOG(pressEnter(), ExpectBox("Exception Caught", recordError));
    EXPECT_EQ(Access().Status(), "Error Loading Costume Slot: 3 bad record");

    // A double click on the broken picture: its box, once, then the Edit page.
    const auto doubleClick = [&] {
        ClickCell(1, true);
        Eventually([&] { return !GalleryOpen(); });
    };
    wxTEST_DIALOG(doubleClick(), ExpectBox("Error", "Failed to load image."));
    EXPECT_FALSE(GalleryOpen());
    EXPECT_EQ(Access().ShownSlotKey(), "2 bad picture");

    // The list itself still reports in a box.
    wxTEST_DIALOG(Access().SelectSlot(2), ExpectBox("Exception Caught", recordError));
}
