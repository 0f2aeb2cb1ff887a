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

void MainFrame::MarkChanged()
{
    m_history.ForgetSaved();
    AfterMainDocumentChanged();
}

void MainFrame::MarkSaved(const SafeWriteResult& result)
{
    if (!result.replaced)
        return;
    const bool changes = m_documentState.HasChanges();
    // The stamp of what was written, never read back from the path: the game
    // may already have written again, and that must count as its change.
    m_documentState.MatchesFile(result.stamp);
    // Replaced but not flushed: the file may not be on disk yet, so the
    // changes still count as unsaved.
    if (!result.ok && changes)
        m_documentState.MarkChanged();
    // Undo and Redo measure the unsaved changes from this state.
    if (result.ok)
        m_history.MarkSaved();
    else if (changes)
        m_history.ForgetSaved();
    UpdateFileField();
}

bool MainFrame::AskToSaveChanges()
{
    // Changes that Save cannot write (it is off after a refused load) have
    // nothing to offer.
    if (!m_documentState.HasChanges() || !m_fileMenu->IsEnabled(wxID_SAVE))
        return true;

    wxMessageDialog question(this,
                             wxString::Format("Save changes to %s before closing?",
                                              FileNameForMessage(m_costumeFilePath)),
                             "Unsaved Changes", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    question.SetYesNoCancelLabels("Save", "Discard", "Cancel");
    // Cancel, Escape and the box's close button keep the document.
    switch (AskQuestion(question)) {
    case QuestionAnswer::Yes: {
        // The same save as File > Save, questions included; only a save that
        // wrote the file lets the document go.
        wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
        OnSaveFile(save);
        return !m_documentState.HasChanges();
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
                                           FileNameForMessage(m_costumeFilePath)),
                          "File Changed on Disk", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this);
}
