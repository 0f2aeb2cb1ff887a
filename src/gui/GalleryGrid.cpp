/*
 * Lays out the shown slots as a centred grid of equal cells, draws the rows on screen, and turns
 * clicks and keys into callbacks. A cell is an index into m_shown, its grid row is cell /
 * m_columns, and m_shown maps it to a list row that indexes m_keys and m_labels. Input only moves
 * the cursor (m_current) and the Shift anchor, then reports list rows through browse, selectRows,
 * choose or open. The selection marks change only through SetSelectedRow or SetSelectedRows.
 * Painting asks PictureOf for each visible cell; PictureOf decodes into m_cache within a per-paint
 * budget.
 */
#include "gui/GalleryGrid.h"

#include <algorithm>

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "core/gallery/GalleryPicture.h"
#include "core/picture/PlaceholderThumbnail.h"
#include "core/savefile/ThumbnailText.h"

const wxColour GalleryGrid::kPlaceholderColour(96, 96, 96);

namespace {
const wxColour kPlaceholderEdge(128, 128, 128);
} // namespace

GalleryGrid::GalleryGrid(wxWindow* parent, const CostumeSaveData* document)
    : wxVScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_THEME)
    , m_document(document)
{
    // wxAutoBufferedPaintDC needs the paint background style, and OnPaint clears the whole area
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    Bind(wxEVT_PAINT, &GalleryGrid::OnPaint, this);
    Bind(wxEVT_SIZE, &GalleryGrid::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &GalleryGrid::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &GalleryGrid::OnLeftDoubleClick, this);
    Bind(wxEVT_KEY_DOWN, &GalleryGrid::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &GalleryGrid::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &GalleryGrid::OnFocusChange, this);
    // Sets the cell size and column count before the first size or paint event needs them.
    UpdateLayout();
}

wxCoord GalleryGrid::OnGetRowHeight(size_t) const
{
    return m_cellSize.y;
}

void GalleryGrid::SetSlots(std::vector<std::string> keys, std::vector<wxString> labels)
{
    m_keys = std::move(keys);
    m_labels = std::move(labels);
    // Missing labels become empty and extra ones are dropped, so m_labels[listRow] in OnPaint is
    // valid for any row that passes the m_keys bound check.
    m_labels.resize(m_keys.size());
    // Only listed slots keep their pictures.
    m_cache.Retain(std::unordered_set<std::string>(m_keys.begin(), m_keys.end()));
}

void GalleryGrid::SetShown(std::vector<int> rows)
{
    m_shown = std::move(rows);
    // m_shown must be ascending, because CellOfRow searches it. If the selected slot is filtered
    // out, m_current becomes -1 and the view goes back to the top.
    m_current = CellOfRow(m_selectedRow);
    UpdateLayout();
    if (m_current >= 0)
        ShowCell(m_current);
    else
        ScrollToRow(0);
    Refresh();
}

void GalleryGrid::SetSelectedRow(int row)
{
    SetSelectedRows(row >= 0 ? std::vector<int>{row} : std::vector<int>(), row);
}

bool GalleryGrid::IsRowSelected(int row) const
{
    // The current row counts as selected even when the vector passed with it lacks it.
    return row == m_selectedRow || std::binary_search(m_selectedRows.begin(), m_selectedRows.end(), row);
}

void GalleryGrid::SetSelectedRows(std::vector<int> rows, int current)
{
    // Nothing changed, so there is no repaint and no scroll.
    if (current == m_selectedRow && rows == m_selectedRows)
        return;
    m_selectedRows = std::move(rows);
    const bool moved = current != m_selectedRow;
    m_selectedRow = current;
    // When only the set changes, the cursor, anchor and scroll position stay as they are.
    if (!moved) {
        Refresh();
        return;
    }
    const int row = current;
    const int cell = CellOfRow(row);
    // A current row that is not shown leaves m_current on its old cell.
    if (cell >= 0) {
        m_current = cell;
        // One slot chosen elsewhere starts the next Shift range.
        if (m_selectedRows.size() <= 1)
            m_anchor = cell;
        ShowCell(cell);
    }
    Refresh();
}

void GalleryGrid::EnterFromAbove()
{
    if (m_shown.empty())
        return;
    SetFocus();
    const int selected = CellOfRow(m_selectedRow);
    m_current = selected >= 0 ? selected : 0;
    ShowCell(m_current);
    Refresh();
}

// Binary search over the ascending shown rows. With m_shown {2, 5, 9}, row 5 gives cell 1 and row
// 6 gives -1.
int GalleryGrid::CellOfRow(int row) const
{
    const auto found = std::lower_bound(m_shown.begin(), m_shown.end(), row);
    if (row < 0 || found == m_shown.end() || *found != row)
        return -1;
    return static_cast<int>(found - m_shown.begin());
}

void GalleryGrid::UpdateLayout()
{
    const int pad = FromDIP(6);
    // With pad 6, a cell is the picture width plus 12, and 6 + picture height + 3 + one text line
    // + 6 high.
    m_cellSize = wxSize(static_cast<int>(kGalleryPictureWidth) + 2 * pad,
                        pad + static_cast<int>(kGalleryPictureHeight) + pad / 2 + GetCharHeight() + pad);
    m_columns = std::max(1, GetClientSize().x / m_cellSize.x);
    // Rounds up: 10 shown cells in 3 columns make 4 rows, the last holding one cell.
    const std::size_t rows = (m_shown.size() + m_columns - 1) / m_columns;
    SetRowCount(rows);
}

wxRect GalleryGrid::CellRect(int cell) const
{
    if (cell < 0 || static_cast<std::size_t>(cell) >= m_shown.size())
        return wxRect();
    const std::size_t row = static_cast<std::size_t>(cell / m_columns);
    if (!IsRowVisible(row))
        return wxRect();
    // The columns are centred. With a client width of 500 and cells 150 wide, 3 columns leave 25
    // on the left, so cell 4 (row 1, column 1) starts at x = 175. The y is measured from the first
    // visible row.
    const int left = std::max(0, (GetClientSize().x - m_columns * m_cellSize.x) / 2);
    return wxRect(left + (cell % m_columns) * m_cellSize.x,
                  static_cast<int>(row - GetVisibleRowsBegin()) * m_cellSize.y, m_cellSize.x, m_cellSize.y);
}

wxRect GalleryGrid::PictureRect(int cell) const
{
    const wxRect rect = CellRect(cell);
    if (rect.IsEmpty())
        return rect;
    const int pad = FromDIP(6);
    return wxRect(rect.x + pad, rect.y + pad, static_cast<int>(kGalleryPictureWidth),
                  static_cast<int>(kGalleryPictureHeight));
}

int GalleryGrid::CellAt(const wxPoint& point) const
{
    // Inverse of CellRect. The margins at either side and the space after the last cell give -1.
    const int left = std::max(0, (GetClientSize().x - m_columns * m_cellSize.x) / 2);
    if (point.x < left || point.y < 0)
        return -1;
    const int column = (point.x - left) / m_cellSize.x;
    if (column >= m_columns)
        return -1;
    const std::size_t row = GetVisibleRowsBegin() + static_cast<std::size_t>(point.y / m_cellSize.y);
    const std::size_t cell = row * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column);
    return cell < m_shown.size() ? static_cast<int>(cell) : -1;
}

namespace {

// A slot pasted from a code without its picture shows the placeholder picture;
// its cell says so, so it is not taken for the costume's own look.
bool ShowsPlaceholder(const CostumeSaveData& data, const std::string& key)
{
    // Uses the same find-only lookup as PictureOf, so checking never adds a record.
    if (!data.dictionary.is_object())
        return false;
    const auto record = data.dictionary.find(key);
    if (record == data.dictionary.end() || !record->is_object())
        return false;
    const std::optional<std::string_view> thumbnail = ThumbnailText(data, *record);
    return thumbnail && IsPlaceholderThumbnail(*thumbnail);
}

} // namespace

wxBitmap GalleryGrid::PictureOf(const std::string& key, GalleryPaintBudget& budget, bool& waiting)
{
    // Found, never added: drawing must not change the document.
    const nlohmann::json& dictionary = m_document->dictionary;
    if (!dictionary.is_object())
        return wxBitmap();
    const auto record = dictionary.find(key);
    if (record == dictionary.end() || !record->is_object())
        return wxBitmap();
    const std::optional<std::string_view> thumbnail = ThumbnailText(*m_document, *record);
    if (!thumbnail)
        return wxBitmap();
    const std::string_view text = *thumbnail;
    const std::uint64_t fingerprint = ThumbnailFingerprint(text);
    // Looked up by key and the text's fingerprint, so an entry made from other thumbnail text
    // matches only if the fingerprints agree.
    const GalleryPicture* picture = m_cache.Find(key, fingerprint);
    if (picture == nullptr) {
        // Priced from the header before anything is decoded; one refused
        // is kept as a placeholder, so it is not priced again.
        const std::optional<std::uint64_t> cost = GalleryPictureCost(text);
        // A priced picture that does not fit leaves the cache untouched, so a later paint tries it
        // again. An unpriceable header caches an empty picture and stays a placeholder.
        if (cost && !budget.Take(*cost)) {
            waiting = true;
            return wxBitmap();
        }
        picture = &m_cache.Insert(key, fingerprint, cost ? MakeGalleryPicture(text) : GalleryPicture());
    }
    if (!picture->IsOk())
        return wxBitmap();
    // The image borrows the cached pixels; the bitmap is its own copy.
    const wxImage image(static_cast<int>(picture->width), static_cast<int>(picture->height),
                        const_cast<unsigned char*>(picture->rgb.data()), true);
    return wxBitmap(image);
}

void GalleryGrid::OnPaint(wxPaintEvent&)
{
    // Made outside the try, so the paint event always gets its paint DC even when drawing throws.
    wxAutoBufferedPaintDC dc(this);
    // A paint handler must not throw, nor show anything: a cell that fails
    // stays a placeholder.
    try {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(GetFont());
        const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
        const int pad = FromDIP(6);
        const bool focused = HasFocus();
        // A fresh budget for each paint, so one paint decodes no more than its own share.
        GalleryPaintBudget budget;
        int waiting = 0;
        // Stops at the last grid row that holds cells, even when the window shows more.
        const std::size_t end = std::min(GetVisibleRowsEnd(), (m_shown.size() + m_columns - 1) / m_columns);
        for (std::size_t row = GetVisibleRowsBegin(); row < end; ++row) {
            for (int column = 0; column < m_columns; ++column) {
                const std::size_t index = row * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column);
                if (index >= m_shown.size())
                    break;
                const int cell = static_cast<int>(index);
                const int listRow = m_shown[index];
                // A shown row outside the slot list leaves its cell blank.
                if (listRow < 0 || static_cast<std::size_t>(listRow) >= m_keys.size())
                    continue;
                const wxRect rect = CellRect(cell);
                const bool selected = IsRowSelected(listRow);
                if (selected) {
                    dc.SetPen(*wxTRANSPARENT_PEN);
                    dc.SetBrush(wxBrush(highlight));
                    dc.DrawRectangle(wxRect(rect).Deflate(pad / 3));
                }
                const wxRect picture = PictureRect(cell);
                wxBitmap bitmap;
                bool waits = false;
                // A throw while making one picture leaves only that cell as a placeholder; the
                // others still draw.
                try {
                    bitmap = PictureOf(m_keys[listRow], budget, waits);
                } catch (...) {
                }
                waiting += waits ? 1 : 0;
                if (bitmap.IsOk()) {
                    dc.DrawBitmap(bitmap, picture.GetPosition(), false);
                    // A placeholder thumbnail still decodes to a real bitmap, so the text marks
                    // it.
                    if (ShowsPlaceholder(*m_document, m_keys[listRow])) {
                        const wxString mark = "No picture";
                        const wxSize size = dc.GetTextExtent(mark);
                        dc.SetTextForeground(*wxWHITE);
                        dc.DrawText(mark, picture.x + (picture.width - size.x) / 2,
                                    picture.y + picture.height - size.y - pad);
                    }
                } else {
                    dc.SetPen(wxPen(kPlaceholderEdge));
                    dc.SetBrush(wxBrush(kPlaceholderColour));
                    dc.DrawRectangle(picture);
                }
                const int labelWidth = rect.width - pad;
                // Shortened at the end to the cell width less one pad, then centred under the
                // picture.
                const wxString label =
                    wxControl::Ellipsize(m_labels[listRow], dc, wxELLIPSIZE_END, labelWidth, wxELLIPSIZE_FLAGS_NONE);
                const wxSize extent = dc.GetTextExtent(label);
                dc.SetTextForeground(selected ? highlightText : text);
                dc.DrawText(label, rect.x + (rect.width - extent.x) / 2, picture.GetBottom() + 1 + pad / 2);
                // The focus rectangle is drawn only while the grid has focus, and only on the
                // cursor cell.
                if (focused && cell == m_current)
                    wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(rect).Deflate(1));
            }
        }
        m_cellsWaiting = waiting;
        // The cells over this paint's budget are made in the next one, after
        // the events that came meanwhile.
        if (waiting > 0 && !m_paintQueued) {
            // m_paintQueued keeps at most one queued refresh pending, however many paints end over
            // budget. The refresh runs after the events already waiting.
            m_paintQueued = true;
            CallAfter([this] {
                m_paintQueued = false;
                Refresh();
            });
        }
    } catch (...) {
    }
}

void GalleryGrid::OnSize(wxSizeEvent& event)
{
    const int columns = m_columns;
    UpdateLayout();
    // A change in column count moves the cursor cell to another grid row, so it is brought back on
    // screen.
    if (columns != m_columns && m_current >= 0)
        ShowCell(m_current);
    Refresh();
    event.Skip();
}

void GalleryGrid::ShowCell(int cell)
{
    // A zero cell height would divide by zero below.
    if (cell < 0 || m_cellSize.y <= 0)
        return;
    const std::size_t row = static_cast<std::size_t>(cell / m_columns);
    const std::size_t fullRows = static_cast<std::size_t>(std::max(1, GetClientSize().y / m_cellSize.y));
    const std::size_t first = GetVisibleRowsBegin();
    // Scrolls as little as possible. A row above the view becomes the top row; a row below becomes
    // the last full row. With 3 full rows and the view at row 0, row 5 scrolls to row 3, showing
    // rows 3 to 5.
    if (row < first)
        ScrollToRow(row);
    else if (row >= first + fullRows)
        ScrollToRow(row + 1 - fullRows);
}

void GalleryGrid::MoveTo(int cell)
{
    if (m_shown.empty())
        return;
    // Clamping lets Home, End and the page keys overshoot safely.
    cell = std::clamp(cell, 0, static_cast<int>(m_shown.size()) - 1);
    // The slot already chosen is not shown again, as a list ignores a click
    // on its selected entry.
    const bool unchanged = cell == m_current && m_shown[static_cast<std::size_t>(cell)] == m_selectedRow &&
                           m_selectedRows.size() <= 1;
    m_current = cell;
    // A plain move restarts the Shift range here. The selection itself waits for the owner's reply
    // to browse.
    m_anchor = cell;
    ShowCell(cell);
    Refresh();
    if (browse && !unchanged)
        browse(m_shown[static_cast<std::size_t>(cell)]);
}

void GalleryGrid::OnLeftDown(wxMouseEvent& event)
{
    // Skipped first, so the default handling of the press still runs.
    event.Skip();
    SetFocus();
    // Called before CellAt, so the cell is found in the grid as the owner has just updated it.
    if (beforeInput)
        beforeInput();
    const int cell = CellAt(event.GetPosition());
    if (cell < 0)
        return;
    // Shift wins over Ctrl when both are held.
    if (event.ShiftDown())
        ExtendTo(cell);
    else if (event.ControlDown())
        ToggleCell(cell);
    else
        MoveTo(cell);
}

void GalleryGrid::ChooseRows(std::vector<int> rows, int cell)
{
    // `cell` must index m_shown. The cursor moves now, but the marks change only when the owner
    // answers.
    m_current = cell;
    ShowCell(cell);
    Refresh();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int current = m_shown[static_cast<std::size_t>(cell)];
    // A range of one slot is reported as a plain browse. Without a browse callback, it goes to
    // selectRows.
    if (rows.size() == 1 && browse)
        browse(current);
    else if (selectRows)
        selectRows(rows, current);
}

void GalleryGrid::ExtendTo(int cell)
{
    if (m_shown.empty())
        return;
    cell = std::clamp(cell, 0, static_cast<int>(m_shown.size()) - 1);
    // The anchor is a valid m_anchor, else the cursor, else `cell` itself. Anchor 2 and cell 5
    // give the list rows of cells 2 to 5.
    const int anchor = m_anchor >= 0 && m_anchor < static_cast<int>(m_shown.size()) ? m_anchor
                       : m_current >= 0                                               ? m_current
                                                                                      : cell;
    m_anchor = anchor;
    std::vector<int> rows;
    for (int i = std::min(anchor, cell); i <= std::max(anchor, cell); ++i)
        rows.push_back(m_shown[static_cast<std::size_t>(i)]);
    ChooseRows(std::move(rows), cell);
}

void GalleryGrid::ToggleCell(int cell)
{
    const int row = m_shown[static_cast<std::size_t>(cell)];
    std::vector<int> rows = m_selectedRows;
    // m_selectedRows is ascending, and inserting at lower_bound keeps it so.
    const auto found = std::lower_bound(rows.begin(), rows.end(), row);
    if (found != rows.end() && *found == row) {
        // The last one stays: one slot is always chosen.
        if (rows.size() == 1)
            return;
        rows.erase(found);
    } else {
        rows.insert(found, row);
    }
    // The toggled cell becomes both cursor and anchor for a following Shift range.
    m_anchor = cell;
    ChooseRows(std::move(rows), cell);
}

void GalleryGrid::SelectAllShown()
{
    if (m_shown.empty())
        return;
    // m_shown holds list rows, so they serve as the rows to choose.
    ChooseRows(m_shown, m_current >= 0 ? m_current : 0);
}

void GalleryGrid::OnLeftDoubleClick(wxMouseEvent& event)
{
    if (beforeInput)
        beforeInput();
    const int cell = CellAt(event.GetPosition());
    // Unlike a single press, a double click does not take focus here, and a click outside any cell
    // is passed on.
    if (cell >= 0 && open)
        open(m_shown[static_cast<std::size_t>(cell)]);
    else
        event.Skip();
}

void GalleryGrid::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Tab is taken over because wxWANTS_CHARS delivers it here. Without this it would not move
    // focus.
    if (key == WXK_TAB) {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    if (event.GetModifiers() == wxMOD_CONTROL && key == 'A') {
        if (beforeInput)
            beforeInput();
        SelectAllShown();
        return;
    }
    if (event.GetModifiers() == wxMOD_SHIFT) {
        if (beforeInput)
            beforeInput();
        const int target = TargetCell(key);
        if (target >= 0)
            ExtendTo(target);
        else
            event.Skip();
        return;
    }
    // Other modifier combinations are left for menus and accelerators.
    if (event.GetModifiers() != wxMOD_NONE) {
        event.Skip();
        return;
    }
    if (beforeInput)
        beforeInput();
    const int count = static_cast<int>(m_shown.size());
    const int current = m_current;
    // A cursor in the first grid row leaves upward only when leaveUp is set; otherwise Up stays in
    // the grid.
    if (key == WXK_UP && current >= 0 && current < m_columns && leaveUp) {
        leaveUp();
        return;
    }
    const int target = TargetCell(key);
    if (target >= 0) {
        MoveTo(target);
        return;
    }
    switch (key) {
    // Down from the last grid row, where TargetCell gives -1, is swallowed here rather than passed
    // on.
    case WXK_UP:
    case WXK_DOWN:
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (current >= 0 && current < count && choose)
            choose(m_shown[static_cast<std::size_t>(current)]);
        break;
    default:
        event.Skip();
        break;
    }
}

int GalleryGrid::TargetCell(int key) const
{
    const int count = static_cast<int>(m_shown.size());
    const int current = m_current;
    // A page is the columns times the full rows on screen. With 4 columns and 3 rows, a page is 12
    // cells, so PageDown in 20 cells goes from 5 to 17 and from 10 to 19.
    const int page = m_columns * std::max(1, GetClientSize().y / std::max(1, m_cellSize.y));
    switch (key) {
    case WXK_LEFT:
        // With no cursor yet, every moving key but End lands on cell 0.
        return current < 0 ? 0 : std::max(0, current - 1);
    case WXK_RIGHT:
        return current < 0 ? 0 : std::min(count - 1, current + 1);
    case WXK_UP:
        return current < 0 ? 0 : std::max(0, current - m_columns);
    case WXK_DOWN:
        // From the last full row into a shorter one below: its last cell.
        if (current < 0)
            return 0;
        // With 10 cells in 4 columns, Down from cell 5 goes to 9, Down from cell 6 also goes to 9,
        // and Down from cell 8 in the last row gives -1.
        return current / m_columns < (count - 1) / m_columns ? std::min(count - 1, current + m_columns) : -1;
    case WXK_HOME:
        return 0;
    case WXK_END:
        // With no cells this is -1, so nothing moves.
        return count - 1;
    case WXK_PAGEUP:
        return current < 0 ? 0 : std::max(0, current - page);
    case WXK_PAGEDOWN:
        return current < 0 ? 0 : std::min(count - 1, current + page);
    default:
        return -1;
    }
}

void GalleryGrid::OnFocusChange(wxFocusEvent& event)
{
    // Repaints so the focus rectangle appears or disappears.
    Refresh();
    event.Skip();
}
