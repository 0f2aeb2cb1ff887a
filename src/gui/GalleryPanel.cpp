/*
 * Keeps the Gallery page in step with the main list and document without writing to either.
 * DocumentChanged and SelectionChanged only record what changed and queue one deferred CatchUp.
 * CatchUp reloads the grid's keys and labels from the document's order when they are stale,
 * reapplies the filter, and copies the list's selection onto the grid. Grid and filter-field
 * events pass rows to the owner's Actions and then call FollowSelection, so the grid's mark shows
 * whatever the owner actually selected. The filter index is dropped on each document change and
 * rebuilt the first time a non-empty filter needs it.
 */
#include "gui/GalleryPanel.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/ExceptionMessage.h"
#include "gui/GalleryGrid.h"
#include "gui/ListSelection.h"
#include "gui/SlotListKeys.h"
#include "gui/TextConversion.h"

GalleryPanel::GalleryPanel(wxWindow* parent, wxListBox* slotList, const CostumeDocument* document,
                           Actions actions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
    , m_list(slotList)
    , m_document(document)
    , m_actions(std::move(actions))
{
    const int border = FromDIP(5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    m_filter = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_filter->SetHint("Filter by name or parameter (Ctrl+F)");
    m_count = new wxStaticText(this, wxID_ANY, "0 of 0");
    // Room for the usual counts, so typing does not lay the page out again.
    m_count->SetMinSize(wxSize(m_count->GetTextExtent("9999 of 9999").x, -1));
    filterRow->Add(m_filter, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    filterRow->Add(m_count, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(filterRow, 0, wxEXPAND | wxALL, border);
    m_grid = new GalleryGrid(this, &document->Records());
    sizer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(sizer);

    // Each grid callback hands the row to the owner first and then reads the list's selection
    // again, because the owner decides what ends up selected.
    m_grid->browse = [this](int row) { m_actions.browse(row); FollowSelection(); };
    m_grid->choose = [this](int row) { m_actions.show(row); FollowSelection(); };
    m_grid->open = [this](int row) { m_actions.showAndEdit(row); FollowSelection(); };
    m_grid->selectRows = [this](const std::vector<int>& rows, int current) {
        m_actions.selectRows(rows, current);
        FollowSelection();
    };
    // Before the grid handles input it is brought up to date, so a queued catch-up that has not
    // run yet cannot leave it acting on old rows.
    m_grid->beforeInput = [this] { CatchUp(); };
    // Leaving the grid upwards returns the keyboard to the filter field, the reverse of Down in
    // OnFilterKey.
    m_grid->leaveUp = [this] { m_filter->SetFocus(); };
    m_filter->Bind(wxEVT_TEXT, &GalleryPanel::OnFilterText, this);
    m_filter->Bind(wxEVT_TEXT_ENTER, &GalleryPanel::OnFilterEnter, this);
    m_filter->Bind(wxEVT_KEY_DOWN, &GalleryPanel::OnFilterKey, this);
}

void GalleryPanel::DocumentChanged()
{
    // The index was built from the old keys, so it is dropped here and rebuilt lazily by
    // ApplyFilter.
    m_stale = true;
    m_index.Reset();
    QueueCatchUp();
}

void GalleryPanel::SelectionChanged()
{
    QueueCatchUp();
}

void GalleryPanel::QueueCatchUp()
{
    // Several changes in one handler collapse into one deferred catch-up; the flag is cleared
    // before CatchUp runs, so a change reported during it queues another.
    if (m_catchUpQueued)
        return;
    m_catchUpQueued = true;
    CallAfter([this] {
        m_catchUpQueued = false;
        try {
            CatchUp();
        } catch (...) {
            // An exception would otherwise leave the deferred call; it is shown to the user
            // instead.
            ShowExceptionMessage(std::current_exception());
        }
    });
}

void GalleryPanel::CatchUp()
{
    // Only a stale grid reloads its slots; labels are made in key order, so label i belongs to key
    // i.
    if (m_stale) {
        std::vector<std::string> keys = m_document->Order();
        std::vector<wxString> labels;
        labels.reserve(keys.size());
        for (const std::string& key : keys)
            labels.push_back(SlotLabelText(key));
        m_grid->SetSlots(std::move(keys), std::move(labels));
        m_stale = false;
        // The filter runs after SetSlots because its row numbers index the new key list.
        ApplyFilter();
    }
    FollowSelection();
}

void GalleryPanel::FollowSelection()
{
    // The list's rows come back as size_t and are narrowed to int for the grid, with GetSelection
    // as the current row.
    const std::vector<std::size_t> selected = SelectedListRows(m_list);
    m_grid->SetSelectedRows(std::vector<int>(selected.begin(), selected.end()), m_list->GetSelection());
}

void GalleryPanel::ApplyFilter()
{
    const wxString text = m_filter->GetValue();
    const std::size_t total = m_grid->Keys().size();
    std::vector<int> rows;
    // Empty text lets every row through: 3 keys give rows 0, 1, 2 and the label "3 of 3".
    if (text.empty()) {
        rows.resize(total);
        for (std::size_t i = 0; i < total; ++i)
            rows[i] = static_cast<int>(i);
    } else {
        if (!m_index.IsBuilt())
            m_index.Build(m_grid->Keys(), m_document->Records().dictionary);
        // Matching returns row numbers into the grid's keys, which the count reports against the
        // total.
        rows = m_index.Matching(ToUtf8(text));
    }
    m_count->SetLabelText(wxString::Format("%d of %d", static_cast<int>(rows.size()), static_cast<int>(total)));
    m_grid->SetShown(std::move(rows));
    // The label only has room for "9999 of 9999"; a wider count lays the page out again.
    if (m_count->GetBestSize().x > m_count->GetSize().x)
        Layout();
}

void GalleryPanel::FocusFilter()
{
    m_filter->SetFocus();
    m_filter->SelectAll();
}

void GalleryPanel::OnFilterText(wxCommandEvent&)
{
    try {
        if (m_stale)
            CatchUp(); // filters the new list too
        else
            ApplyFilter();
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void GalleryPanel::OnFilterEnter(wxCommandEvent&)
{
    try {
        CatchUp();
        // Enter shows the first slot the filter lets through; when nothing is shown it does
        // nothing.
        const std::vector<int>& shown = m_grid->Shown();
        if (!shown.empty()) {
            m_actions.show(shown.front());
            FollowSelection();
        }
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void GalleryPanel::OnFilterKey(wxKeyEvent& event)
{
    // Only plain Down and Escape are taken here; every other key, and these two with modifiers,
    // reaches the field through Skip.
    if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_DOWN) {
        CatchUp();
        m_grid->EnterFromAbove();
        return;
    }
    if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_ESCAPE) {
        m_filter->Clear(); // filters again through the text event
        return;
    }
    event.Skip();
}
