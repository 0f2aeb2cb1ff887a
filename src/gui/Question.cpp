/*
 * Maps the button a message box returns to a three-way answer, and builds Yes/No confirmations on
 * it. Any id other than wxID_YES or wxID_NO counts as Keep, so only an explicit Yes confirms.
 */
#include "gui/Question.h"

#include <wx/msgdlg.h>

QuestionAnswer AskQuestion(wxMessageDialog& box)
{
    switch (box.ShowModal()) {
    case wxID_YES:
        return QuestionAnswer::Yes;
    case wxID_NO:
        return QuestionAnswer::No;
    default:
        return QuestionAnswer::Keep;
    }
}

bool ConfirmedByYes(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    // The icon wxMessageBox gives a question that names none.
    if (!(style & wxICON_NONE) && !(style & wxICON_MASK))
        style |= wxICON_QUESTION;
    wxMessageDialog box(parent, message, caption, style);
    return AskQuestion(box) == QuestionAnswer::Yes;
}
