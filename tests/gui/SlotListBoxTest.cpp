#include <gtest/gtest.h>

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
