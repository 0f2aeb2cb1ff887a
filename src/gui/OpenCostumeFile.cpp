/*
 * Builds the open-file dialog for save files and turns the outcome of a document load into
 * status-line text and error boxes. ReportLoad is the entry point. A load that did not fail logs
 * its three progress steps. A failed load first shows ShowLoadProblem's boxes and then logs how
 * far it got.
 */
#include "gui/OpenCostumeFile.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "gui/FileDialogs.h"
#include "gui/TextConversion.h"
#include "core/document/DocumentOutcome.h"

wxString OpenCostumeFileDialog(wxWindow* parent, const wxString& folder)
{
    FileDialogRequest request;
    request.parent = parent;
    request.defaultDir = folder;
    request.message = "Open File | costume.sav";
    request.wildcard = "Save Files (*.sav)|*.sav*|All Files (*.*)|*.*";
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    return AskForFile(request);
}

void ShowLoadProblem(const LoadProblem& problem)
{
    if (problem.step == LoadProblem::Step::Memory) {
        // Nothing is known against the file: no refusal follows.
        wxMessageBox(FromUtf8Lossy(problem.error), "Not Enough Memory", wxOK | wxICON_ERROR);
        return;
    }
    if (!problem.error.empty())
        wxMessageBox(FromUtf8Lossy(problem.error), "Exception Caught", wxOK | wxICON_ERROR);
    if (!problem.refusal.empty())
        wxMessageBox(FromUtf8(problem.refusal), "Incorrect File", wxOK | wxICON_ERROR);
}

void ReportLoad(wxFrame* frame, const DocumentOutcome& outcome)
{
    // Each wxLogStatus call replaces the status text, so the last line of each branch is the one
    // left showing.
    if (outcome.result != DocumentOutcome::Result::LoadFailed) {
        wxLogStatus(frame, "Parsed Data");
        wxLogStatus(frame, "Loading Costume Save Data");
        wxLogStatus(frame, "Costume Save Data Loaded");
        return;
    }
    ShowLoadProblem(outcome.problem);
    if (outcome.problem.step == LoadProblem::Step::Memory) {
        wxLogStatus(frame, "Not Enough Memory To Open File");
    } else if (outcome.problem.step == LoadProblem::Step::Decode) {
        wxLogStatus(frame, "Parsed Data");
        wxLogStatus(frame, "Loading Costume Save Data");
        wxLogStatus(frame, "Failed To Load Costume Save Data");
    } else {
        wxLogStatus(frame, "Parsed Data");
        wxLogStatus(frame, "Failed To Parse Data");
    }
}
