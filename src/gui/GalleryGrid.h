#pragma once

// The cells of the Gallery page: one owner-drawn, vertically scrolled window
// that draws only the rows on screen, each cell a slot's picture with its
// label beneath. Pictures are made when a cell is first drawn and kept in a
// bounded cache; a thumbnail that cannot be decoded, or whose header declares
// more than one cell may cost, is drawn as a plain placeholder, never
// reported. One paint decodes within a budget (GalleryPaintBudget); the cells
// left over show the placeholder until the paint that follows at once.
// Everything runs on the GUI thread.

#include <functional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/vscroll.h>

#include "core/gallery/GalleryPicture.h"
#include "core/gallery/ThumbnailCache.h"
#include "core/savefile/CostumeSaveData.h"

class GalleryGrid : public wxVScrolledWindow
{
public:
    // The picture area of a slot whose thumbnail cannot be shown.
    static const wxColour kPlaceholderColour;

    // The records are read from `document` by key and never changed.
    GalleryGrid(wxWindow* parent, const CostumeSaveData* document);

    // Called with a slot's list row: `browse` when the cursor moves onto it
    // (a click, or the arrow, Home, End and page keys), `choose` for Enter,
    // `open` for a double click. A double click's first press browses, so
    // only the double click itself may interrupt. `beforeInput` lets the
    // owner catch up with the document before a click or key is read;
    // `leaveUp` is Up pressed in the top row.
    std::function<void(int row)> browse;
    std::function<void(int row)> choose;
    std::function<void(int row)> open;
    std::function<void()> beforeInput;
    std::function<void()> leaveUp;
    // Several slots chosen (Ctrl+click, Shift+click, Shift with the moving
    // keys, Ctrl+A): their list rows ascending, and the one the cursor is on.
    std::function<void(const std::vector<int>& rows, int current)> selectRows;

    // Every slot in list order: its key and label.
    void SetSlots(std::vector<std::string> keys, std::vector<wxString> labels);
    const std::vector<std::string>& Keys() const { return m_keys; }
    // The slots shown, as list rows in order.
    void SetShown(std::vector<int> rows);
    const std::vector<int>& Shown() const { return m_shown; }
    // Marks the slot at this list row (none for -1) and brings its cell on screen.
    void SetSelectedRow(int row);
    int SelectedRow() const { return m_selectedRow; }
    // Marks the slots at these list rows (ascending), `current` among them
    // as SetSelectedRow marks it.
    void SetSelectedRows(std::vector<int> rows, int current);
    bool IsRowSelected(int row) const;
    // The cell the keys move from; the selected one once one is chosen.
    int CurrentCell() const { return m_current; }
    // Focuses the grid at the selected cell, or the first one when the
    // selected slot is not shown.
    void EnterFromAbove();

    int Columns() const { return m_columns; }
    // Where a cell is drawn now, in client coordinates (empty when it is not
    // in a row on screen), and the cell at a point (-1 for none).
    wxRect CellRect(int cell) const;
    int CellAt(const wxPoint& point) const;
    // The rectangle of a cell's picture.
    wxRect PictureRect(int cell) const;

    wxSize CellSize() const { return m_cellSize; }

    const ThumbnailCache& Cache() const { return m_cache; }
    // The cells the last paint left for the next one, over its budget.
    int CellsWaiting() const { return m_cellsWaiting; }
    // Drops every decoded picture; cells on screen are decoded again when drawn.
    void ForgetPictures() { m_cache.Clear(); }

private:
    wxCoord OnGetRowHeight(size_t row) const override;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocusChange(wxFocusEvent& event);

    void UpdateLayout();
    void MoveTo(int cell);
    // The cell a moving key goes to from the current one; -1 for a key that
    // does not move.
    int TargetCell(int key) const;
    // Shift: the cells from the anchor to `cell`; Ctrl: `cell` added or taken out.
    void ExtendTo(int cell);
    void ToggleCell(int cell);
    void SelectAllShown();
    void ChooseRows(std::vector<int> rows, int cell);
    void ShowCell(int cell);
    int CellOfRow(int row) const;
    // The picture of a slot: from the cache, or made now when the budget
    // allows. Invalid when the slot has no thumbnail that decodes, or when it
    // must wait for the next paint (`waiting` is then set).
    wxBitmap PictureOf(const std::string& key, GalleryPaintBudget& budget, bool& waiting);

    const CostumeSaveData* m_document;
    ThumbnailCache m_cache;
    std::vector<std::string> m_keys;
    std::vector<wxString> m_labels;
    std::vector<int> m_shown;
    int m_selectedRow = -1;
    // Every selected list row, ascending (m_selectedRow among them).
    std::vector<int> m_selectedRows;
    // Where a Shift range starts: the cell last moved to without Shift.
    int m_anchor = -1;
    int m_current = -1;
    int m_columns = 1;
    wxSize m_cellSize;
    int m_cellsWaiting = 0;
    bool m_paintQueued = false;
};
