#include "gui/ListSelection.h"

#include <wx/listbox.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void SelectListRow(wxListBox* list, int row)
{
    list->SetSelection(row);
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
