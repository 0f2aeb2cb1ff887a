#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include "app/SlotListBox.h"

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
