#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include "gui/SlotListBox.h"

namespace {

void AppendNames(wxListBox* list, std::size_t count, const wxString& name)
{
    wxArrayString names;
    for (std::size_t i = 0; i < count; ++i)
        names.Add(name);
    list->Append(names);
}

} // namespace

// A normal file is laid out as a plain list box would be; a list with more
// entries than the game allows is not measured entry by entry.
TEST(SlotListBox, MeasuresLikeAListBoxUpToTheSlotLimit)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "lists");
    SlotListBox* slots = new SlotListBox(frame, wxID_ANY);
    wxListBox* plain = new wxListBox(frame, wxID_ANY);
    const wxSize empty = slots->GetBestSize();
    EXPECT_EQ(empty, plain->GetBestSize());

    const wxString wide(wxUniChar('W'), 60);
    AppendNames(slots, 1, wide);
    AppendNames(plain, 1, wide);
    EXPECT_GT(slots->GetBestSize().x, empty.x);
    EXPECT_EQ(slots->GetBestSize(), plain->GetBestSize());

    // Every count of rows the height depends on, and names of every kind of
    // script, each measured as the plain list box measures it.
    const char* const names[] = {"ab", "Wide WWWW \xc3\xa9\xe2\x82\xac", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc",
                                 "iiiiiiiiiiiiiiiiiiiiiiii", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80 x",
                                 "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", "a\\x01b", "fi ffl AV To",
                                 "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80", " ", "", "Player000"};
    for (const char* name : names) {
        slots->Clear();
        plain->Clear();
        for (int count = 1; count <= 12; ++count) {
            AppendNames(slots, 1, count == 6 ? wxString::FromUTF8(name) : wxString("Player000"));
            AppendNames(plain, 1, count == 6 ? wxString::FromUTF8(name) : wxString("Player000"));
            EXPECT_EQ(slots->GetBestSize(), plain->GetBestSize()) << name << " among " << count;
        }
    }
    slots->Clear();
    plain->Clear();
    AppendNames(slots, 1, wide);
    AppendNames(plain, 1, wide);
    AppendNames(slots, kSlotLimit - 1, "Player000");
    AppendNames(plain, kSlotLimit - 1, "Player000");
    EXPECT_EQ(slots->GetBestSize(), plain->GetBestSize());

    AppendNames(slots, 1, "Player999");
    EXPECT_EQ(slots->GetBestSize(), empty);
    frame->Destroy();
}

// The measured size is kept between layouts, but never outlives a change of
// the entries or the font.
TEST(SlotListBox, KeepsItsSizeOnlyWhileNothingChanges)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "lists");
    SlotListBox* slots = new SlotListBox(frame, wxID_ANY);
    wxListBox* plain = new wxListBox(frame, wxID_ANY);
    const auto both = [&](const std::function<void(wxListBox*)>& change) {
        change(slots);
        change(plain);
        // Past the window's own cache, to the list's measurement.
        slots->InvalidateBestSize();
        plain->InvalidateBestSize();
        return std::make_pair(slots->GetBestSize(), plain->GetBestSize());
    };
    const wxString wide(wxUniChar('W'), 40);
    const wxString wider(wxUniChar('W'), 80);
    struct Step
    {
        const char* what;
        std::function<void(wxListBox*)> change;
    };
    const Step steps[] = {
        {"append", [&](wxListBox* list) { AppendNames(list, 3, "Player000"); }},
        {"insert a wide entry", [&](wxListBox* list) { list->Insert(wide, 1); }},
        {"rename it wider", [&](wxListBox* list) { list->SetString(1, wider); }},
        {"rename it short", [&](wxListBox* list) { list->SetString(1, "x"); }},
        {"insert a wider entry", [&](wxListBox* list) { list->Insert(wider, 0); }},
        {"delete it", [&](wxListBox* list) { list->Delete(0); }},
        {"a larger font", [&](wxListBox* list) { list->SetFont(list->GetFont().Scaled(2.0f)); }},
        {"clear", [&](wxListBox* list) { list->Clear(); }},
    };
    wxSize previous = slots->GetBestSize();
    for (const Step& step : steps) {
        const auto [ours, theirs] = both(step.change);
        EXPECT_EQ(ours, theirs) << step.what;
        EXPECT_NE(ours, previous) << step.what << " changed nothing to measure";
        previous = ours;
    }
    frame->Destroy();
}

// Beyond the slot limit the column is as wide as the longest label, whether
// the list was filled at once (a file opened) or bit by bit, and it follows a
// removal of that label.
TEST(SlotListBox, ColumnFitsTheLongestLabelBeyondTheSlotLimit)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "lists");
    SlotListBox* atOnce = new SlotListBox(frame, wxID_ANY);
    SlotListBox* inParts = new SlotListBox(frame, wxID_ANY);
    const wxString longest(wxUniChar('W'), 60);
    const std::size_t rows = kSlotLimit + 200;
    const std::size_t longRow = 700;
    wxArrayString labels;
    for (std::size_t i = 0; i < rows; ++i)
        labels.Add(i == longRow ? longest : wxString::Format("Player%03zu", i % 1000));
    atOnce->Append(labels);
    inParts->Append(wxArrayString(labels.begin(), labels.begin() + 500));
    inParts->Append(wxArrayString(labels.begin() + 500, labels.end()));

    const auto widthOf = [&](const wxString& text) {
        wxClientDC dc(atOnce);
        dc.SetFont(atOnce->GetFont());
        return dc.GetTextExtent(text).x;
    };
    EXPECT_EQ(atOnce->LabelColumnWidth(), widthOf(longest));
    EXPECT_EQ(inParts->LabelColumnWidth(), widthOf(longest));

    atOnce->Delete(static_cast<unsigned>(longRow));
    EXPECT_LT(atOnce->LabelColumnWidth(), widthOf(longest));
    EXPECT_GE(atOnce->LabelColumnWidth(), widthOf("Player000"));
    frame->Destroy();
}
