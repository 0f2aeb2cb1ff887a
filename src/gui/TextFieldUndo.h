#pragma once

// Text fields keep their own undo of typing, apart from the document's
// history: while a field has the focus, Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y)
// act on its text. GTK 3's entries have no undo of their own, so the window
// keeps one for each field it attaches here.

class wxTextCtrl;
class wxWindow;

// Starts recording the typing in the field; the record lives as long as it.
void AttachTypingUndo(wxTextCtrl* field);
// Takes back the last typing in the field, or makes it again. False when the
// field has no recorded typing (it was never attached).
bool UndoTyping(wxWindow* field);
bool RedoTyping(wxWindow* field);
// True when the field was attached here.
bool HasTypingHistory(wxWindow* field);
// Whether there is typing to take back, or to make again.
bool CanUndoTyping(wxWindow* field);
bool CanRedoTyping(wxWindow* field);
// The field's text was stored: its typing so far is no longer the field's
// to take back.
void ForgetTyping(wxWindow* field);
