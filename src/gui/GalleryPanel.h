#pragma once

// The Gallery page: a filter field with the count of slots it lets through,
// above the grid of every slot of the main document. The page reads the main
// list (order, keys, selection) and the document; it changes neither, and
// hands every choice to its owner, which shows the slot the way choosing it
// in the list does.

#include <functional>
#include <vector>

#include <wx/panel.h>

#include "core/gallery/SlotFilter.h"
#include "core/document/CostumeDocument.h"

class GalleryGrid;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

class GalleryPanel : public wxPanel
{
public:
    struct Actions
    {
        // Select the slot at this list row and show it, a problem reported
        // in the status line: the grid's cursor moved onto it.
        std::function<void(int row)> browse;
        // The same, a problem reported in a box: the slot was chosen.
        std::function<void(int row)> show;
        // The same, then open it for editing.
        std::function<void(int row)> showAndEdit;
        // Select the slots at these list rows (ascending) and show the
        // current one, a problem reported in the status line.
        std::function<void(const std::vector<int>& rows, int current)> selectRows;
    };

    GalleryPanel(wxWindow* parent, wxListBox* slotList, const CostumeDocument* document, Actions actions);

    // The document or its list changed. The page catches up once the
    // current handler has finished (a command may change the list after it
    // reports the change), and at once when it is used before that.
    void DocumentChanged();
    // The list's selection changed; the mark follows.
    void SelectionChanged();
    // Makes the page match the document and the list now.
    void CatchUp();

    // Puts the keyboard in the filter field, its text selected.
    void FocusFilter();

    wxTextCtrl* FilterField() const { return m_filter; }
    wxStaticText* CountLabel() const { return m_count; }
    GalleryGrid* Grid() const { return m_grid; }

private:
    void QueueCatchUp();
    void ApplyFilter();
    void FollowSelection();
    void OnFilterText(wxCommandEvent& event);
    void OnFilterEnter(wxCommandEvent& event);
    void OnFilterKey(wxKeyEvent& event);

    wxListBox* m_list;
    const CostumeDocument* m_document;
    Actions m_actions;
    wxTextCtrl* m_filter = nullptr;
    wxStaticText* m_count = nullptr;
    GalleryGrid* m_grid = nullptr;
    SlotFilterIndex m_index;
    bool m_stale = true;
    bool m_catchUpQueued = false;
};
