// MainFrame: writing the main document back to its file.

#include <optional>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/Question.h"
#include "gui/TextConversion.h"
#include "core/savefile/SlotNaming.h"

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
