#pragma once

// The questions whose Yes writes or discards something. Only the button the
// user chose counts: Escape and the box's close button answer Cancel under
// GTK, and like any other answer but Yes or No they keep everything as it is.

#include <wx/string.h>

class wxMessageDialog;
class wxWindow;

enum class QuestionAnswer
{
    Yes,
    No,
    Keep, // Cancel, Escape, the close button: nothing written, nothing discarded
};

// Shows the box and sorts its answer.
QuestionAnswer AskQuestion(wxMessageDialog& box);

// A Yes/No question as wxMessageBox asks it (its icon included); true only
// for an explicit Yes.
bool ConfirmedByYes(const wxString& message, const wxString& caption, long style, wxWindow* parent);
