#include "gui/SaveCommands.h"

#include <optional>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/document/CostumeDocument.h"
#include "core/savefile/SlotNaming.h"
#include "gui/DocumentPath.h"
#include "gui/OutcomeMessages.h"
#include "gui/Question.h"
#include "gui/TextConversion.h"

namespace {

wxString FileNameForMessage(const wxString& path)
{
    return FromUtf8(CutForDisplay(ToUtf8(wxFileName(path).GetFullName()), 200));
}

} // namespace

bool SaveCommands::AskToSaveChanges()
{
    const CostumeDocument& document = *m_parts.document;
    // Changes that Save cannot write (it is off after a refused load) have
    // nothing to offer.
    if (!document.HasChanges() || !document.IsOpen())
        return true;

    wxMessageDialog question(m_parts.frame,
                             wxString::Format("Save changes to %s before closing?",
                                              FileNameForMessage(DocumentPath(document))),
                             "Unsaved Changes", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    question.SetYesNoCancelLabels("Save", "Discard", "Cancel");
    // Cancel, Escape and the box's close button keep the document.
    switch (AskQuestion(question)) {
    case QuestionAnswer::Yes:
        // The same save as File > Save, questions included; only a save that
        // wrote the file lets the document go.
        Save();
        return !document.HasChanges();
    case QuestionAnswer::No:
        return true;
    case QuestionAnswer::Keep:
        break;
    }
    return false;
}

bool SaveCommands::ConfirmReplacingChangedFile()
{
    return ConfirmedByYes(wxString::Format("%s was changed by another program since it was opened or saved here.\n"
                                           "Replace it with the editor's version?",
                                           FileNameForMessage(DocumentPath(*m_parts.document))),
                          "File Changed on Disk", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, m_parts.frame);
}

void SaveCommands::Save()
{
    // The document asks, through its outcome, what only the user can say;
    // each answer is given back to it and it tries again.
    using Result = DocumentOutcome::Result;
    wxFrame* frame = m_parts.frame;
    SaveAnswers answers;
    std::optional<wxBusyCursor> busy;
    bool told = false;
    answers.beforeWriting = [frame, &busy, &told] {
        if (!told)
            wxLogStatus(frame, "Saving Costume Save Data");
        told = true;
        busy.emplace();
    };
    for (;;) {
        const DocumentOutcome outcome = m_parts.document->Save(answers);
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
            if (!ConfirmedByYes(wxString::Format("Confirm Overwrite :\n%s", DocumentPath(*m_parts.document)),
                                "Confirm Overwrite", wxYES_NO, frame))
                return;
            answers.overwriteConfirmed = true;
            continue;
        case Result::WriteFailed:
            wxMessageBox(FromUtf8Lossy(outcome.why), "Unable to Save", wxOK | wxCENTRE);
            return;
        case Result::Done:
            if (!outcome.write.ownerNotice.empty())
                wxLogStatus(frame, "Costume Save Data Successfully Saved, but %s",
                            FromUtf8Lossy(CutForDisplay(outcome.write.ownerNotice)));
            else
                wxLogStatus(frame, "Costume Save Data Successfully Saved");
            return;
        default:
            ShowFailure(outcome);
            return;
        }
    }
}
