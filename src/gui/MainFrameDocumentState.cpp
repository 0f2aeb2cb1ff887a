// MainFrame: unsaved changes, and a file that another program changed.

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "gui/MainFrame.h"
#include "gui/Question.h"
#include "gui/TextConversion.h"
#include "core/savefile/SlotNaming.h"

namespace {

wxString FileNameForMessage(const wxString& path)
{
    return FromUtf8(CutForDisplay(ToUtf8(wxFileName(path).GetFullName()), 200));
}

}  // namespace

bool MainFrame::AskToSaveChanges()
{
    // Changes that Save cannot write (it is off after a refused load) have
    // nothing to offer.
    if (!m_document.HasChanges() || !m_document.IsOpen())
        return true;

    wxMessageDialog question(this,
                             wxString::Format("Save changes to %s before closing?",
                                              FileNameForMessage(DocumentPath())),
                             "Unsaved Changes", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    question.SetYesNoCancelLabels("Save", "Discard", "Cancel");
    // Cancel, Escape and the box's close button keep the document.
    switch (AskQuestion(question)) {
    case QuestionAnswer::Yes: {
        // The same save as File > Save, questions included; only a save that
        // wrote the file lets the document go.
        wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
        OnSaveFile(save);
        return !m_document.HasChanges();
    }
    case QuestionAnswer::No:
        return true;
    case QuestionAnswer::Keep:
        break;
    }
    return false;
}

bool MainFrame::ConfirmReplacingChangedFile()
{
    return ConfirmedByYes(wxString::Format("%s was changed by another program since it was opened or saved here.\n"
                                           "Replace it with the editor's version?",
                                           FileNameForMessage(DocumentPath())),
                          "File Changed on Disk", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this);
}
