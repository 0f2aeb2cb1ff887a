// MainFrame: writing the main document back to its file, and the questions
// about unsaved changes and about a file that another program changed.

#include <optional>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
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

void MainFrame::OnSaveFile(wxCommandEvent&)
{
    // The document asks, through its outcome, what only the user can say;
    // each answer is given back to it and it tries again.
    using Result = DocumentOutcome::Result;
    SaveAnswers answers;
    std::optional<wxBusyCursor> busy;
    bool told = false;
    answers.beforeWriting = [this, &busy, &told] {
        if (!told)
            wxLogStatus(this, "Saving Costume Save Data");
        told = true;
        busy.emplace();
    };
    for (;;) {
        const DocumentOutcome outcome = m_document.Save(answers);
        busy.reset();
        switch (outcome.result) {
        case Result::AccessDenied:
            wxMessageBox("Access Denied", "Unable to Save", wxOK | wxCENTRE);
            return;
        case Result::AskReplace:
            if (!ConfirmReplacingChangedFile())
                return;
            answers.replaceAccepted = outcome.seen;
            continue;
        case Result::AskOverwrite:
            // Escape or the box's close button keep the file as it is, as No does.
            if (!ConfirmedByYes(wxString::Format("Confirm Overwrite :\n%s", DocumentPath()), "Confirm Overwrite",
                                wxYES_NO, this))
                return;
            answers.overwriteConfirmed = true;
            continue;
        case Result::WriteFailed:
            wxMessageBox(FromUtf8Lossy(outcome.why), "Unable to Save", wxOK | wxCENTRE);
            return;
        case Result::Done:
            if (!outcome.write.ownerNotice.empty())
                wxLogStatus(this, "Costume Save Data Successfully Saved, but %s",
                            FromUtf8Lossy(CutForDisplay(outcome.write.ownerNotice)));
            else
                wxLogStatus(this, "Costume Save Data Successfully Saved");
            return;
        default:
            ShowFailure(outcome);
            return;
        }
    }
}
