// MainFrame: Add from Pictures, a new slot for each costume picture chosen or
// dropped onto the slot list or the Gallery.

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "gui/FileDialogs.h"
#include "gui/GalleryPanel.h"
#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
#include "gui/TextConversion.h"
#include "core/savefile/SlotNaming.h"

namespace {

// The box lists this many refused pictures and counts the rest.
constexpr std::size_t kRefusalsListed = 15;

// One line per refused picture, by file name, then what the slot limit left out.
wxString RefusalText(const DocumentOutcome& outcome, std::size_t given)
{
    // Starts empty and stays empty when nothing was refused and nothing was left out; the caller
    // takes an empty text to mean no warning box.
    wxString text;
    const std::size_t refused = outcome.refused.size();
    if (refused > 0) {
        // For example, 20 refused of 25 given gives this header, then 15 lines, then "... and 5
        // more".
        text << wxString::Format("%zu of %zu pictures could not be added:\n", refused, given);
        for (std::size_t i = 0; i < refused && i < kRefusalsListed; ++i) {
            const RefusedPicture& picture = outcome.refused[i];
            // Only the file name is shown, not the whole path, cut to 200 and the reason to 300,
            // so one long entry cannot swell the box.
            const std::string name = CutForDisplay(picture.path.filename().u8string(), 200);
            text << "\n" << FromUtf8Lossy(name) << ": " << FromUtf8Lossy(CutForDisplay(picture.why, 300));
        }
        if (refused > kRefusalsListed)
            text << wxString::Format("\n... and %zu more", refused - kRefusalsListed);
    }
    // These are pictures the slot limit left out rather than refused ones; a blank line parts them
    // from any refusal list above.
    if (outcome.notAdded > 0) {
        if (!text.empty())
            text << "\n\n";
        text << wxString::Format("Max Slot Reached: %zu pictures were not added.", outcome.notAdded);
    }
    return text;
}

} // namespace

void MainFrame::OnAddFromPictures(wxCommandEvent&)
{
    // Refused while the Add Slot button is disabled, the same test the command table uses.
    if (!CanAddFromPictures())
        return;
    FileDialogRequest request;
    request.parent = this;
    request.message = "Add Costume Slots From Pictures";
    request.defaultDir = StartFolderForPictures();
    request.wildcard = "PNG Files (*.png)|*.png*|All Files (*.*)|*.*";
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE;
    const wxArrayString paths = AskForFiles(request);
    // An empty result ends the command with the document unchanged.
    if (paths.empty())
        return;
    std::vector<std::filesystem::path> pictures;
    pictures.reserve(paths.size());
    for (const wxString& path : paths)
        pictures.push_back(ToFilePath(path));
    AddSlotsFromPictures(pictures);
}

void MainFrame::AddSlotsFromPictures(const std::vector<std::filesystem::path>& pictures)
{
    // The check is repeated for callers other than the dialog handler; an empty list changes
    // nothing.
    if (!CanAddFromPictures() || pictures.empty())
        return;
    // The first picture's path sets the folder the next picture dialog starts in.
    RememberPictureFolder(FromUtf8Lossy(pictures.front().u8string()));
    DocumentOutcome outcome;
    {
        // The busy cursor covers only the document call, so it is gone before any message box
        // opens.
        wxBusyCursor busy;
        outcome = m_document.AddPictures(pictures);
    }
    // A slot-limit result is reported by ShowFailure alone, with no selection change and no
    // refusal box.
    if (outcome.result == DocumentOutcome::Result::SlotLimit) {
        ShowFailure(outcome);
        return;
    }
    // The rows are the new slots; nothing is selected unless the outcome is done and added at
    // least one.
    if (outcome.Done() && !outcome.rows.empty()) {
        // The new slots stay selected together; the first is shown.
        SelectSlotRows(outcome.rows, outcome.rows.front());
        LoadMainCostume();
        FollowSlotSelectionCount();
        if (outcome.rows.size() == 1)
            wxLogStatus(this, "Added 1 costume slot from a picture");
        else
            wxLogStatus(this, "Added %zu costume slots from pictures", outcome.rows.size());
    }
    // Refusals are counted against every picture given, not only those the document accepted.
    const wxString refusals = RefusalText(outcome, pictures.size());
    // When a refusal box is shown, a Failed result gets no second message from ShowFailure.
    if (!refusals.empty())
        wxMessageBox(refusals, "Add from Pictures", wxOK | wxICON_WARNING | wxCENTRE, this);
    else if (outcome.result == DocumentOutcome::Result::Failed)
        ShowFailure(outcome);
}
