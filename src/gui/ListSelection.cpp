#include "gui/ListSelection.h"

#include <wx/listbox.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void SelectListRow(wxListBox* list, int row)
{
    // A list that takes several rows adds to its selection: only this row
    // is to be selected.
    if (list->HasMultipleSelection())
        list->DeselectAll();
    list->Select(row);
#ifdef __WXGTK__
    // GTK keeps the keyboard cursor apart from the selection, where the last
    // click left it; the arrow keys move from the cursor. Setting the cursor
    // selects the same row again, so the list's own selection signal is held
    // back: no second selection event, no second show.
    if (row < 0 || !list->m_treeview)
        return;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    list->GTKDisableEvents();
    gtk_tree_view_set_cursor(list->m_treeview, path, nullptr, FALSE);
    list->GTKEnableEvents();
    gtk_tree_path_free(path);
#endif
}

std::vector<std::size_t> SelectedListRows(const wxListBox* list)
{
    wxArrayInt rows;
    list->GetSelections(rows);
    return std::vector<std::size_t>(rows.begin(), rows.end());
}

bool NativeSelectedRows(const wxListBox* list, wxArrayInt& rows)
{
#ifdef __WXGTK__
    if (!list->m_treeview)
        return false;
    rows.clear();
    GtkTreeSelection* selection = gtk_tree_view_get_selection(list->m_treeview);
    GList* paths = gtk_tree_selection_get_selected_rows(selection, nullptr);
    for (GList* path = paths; path; path = path->next) {
        auto* treePath = static_cast<GtkTreePath*>(path->data);
        if (gtk_tree_path_get_depth(treePath) == 1)
            rows.push_back(gtk_tree_path_get_indices(treePath)[0]);
    }
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return true;
#else
    (void)list;
    (void)rows;
    return false;
#endif
}

int ListCursorRow(const wxListBox* list)
{
#ifdef __WXGTK__
    if (!list->m_treeview)
        return -1;
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(list->m_treeview, &path, nullptr);
    if (!path)
        return -1;
    const int depth = gtk_tree_path_get_depth(path);
    const int row = depth == 1 ? gtk_tree_path_get_indices(path)[0] : -1;
    gtk_tree_path_free(path);
    return row;
#else
    (void)list;
    return -1;
#endif
}

#ifdef __WXGTK__
namespace {
template <class Apply>
void ForEachColumn(wxListBox* list, Apply apply)
{
    if (!list->m_treeview)
        return;
    GList* columns = gtk_tree_view_get_columns(list->m_treeview);
    for (GList* column = columns; column; column = column->next)
        apply(GTK_TREE_VIEW_COLUMN(column->data));
    g_list_free(columns);
}
} // namespace
#endif

void UseFixedHeightRows(wxListBox* list)
{
#ifdef __WXGTK__
    // Fixed-height mode asks every column to be of fixed width; the text
    // column still fills the list when its labels are narrower.
    ForEachColumn(list, [](GtkTreeViewColumn* column) {
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_expand(column, TRUE);
    });
    if (list->m_treeview)
        gtk_tree_view_set_fixed_height_mode(list->m_treeview, TRUE);
#else
    (void)list;
#endif
}

void SetListColumnWidth(wxListBox* list, int textWidth)
{
#ifdef __WXGTK__
    ForEachColumn(list, [textWidth](GtkTreeViewColumn* column) {
        // The cells' own padding on both sides, as the column would add it
        // when sizing itself.
        int padding = 0;
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        for (GList* cell = cells; cell; cell = cell->next) {
            int xpad = 0;
            gtk_cell_renderer_get_padding(GTK_CELL_RENDERER(cell->data), &xpad, nullptr);
            padding += 2 * xpad;
        }
        g_list_free(cells);
        const int width = textWidth + padding;
        if (gtk_tree_view_column_get_fixed_width(column) != width)
            gtk_tree_view_column_set_fixed_width(column, width > 0 ? width : 1);
    });
#else
    (void)list;
    (void)textWidth;
#endif
}
