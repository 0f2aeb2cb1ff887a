// Costume pictures for several slots: Add from Pictures (a new slot for each
// costume picture chosen or dropped onto the slot list or the Gallery), and
// Export with several slots selected (a picture of each into a folder, named
// as costume-tool export-all names them).

#include <optional>
#include <string_view>
#include <system_error>

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include "core/document/CostumeDocument.h"
#include "core/editing/PictureFileNames.h"
#include "core/files/HeldFolder.h"
#include "core/files/NoFollowWrite.h"
#include "core/files/TemporaryFile.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/SlotNaming.h"
#include "core/savefile/ThumbnailText.h"
#include "gui/ExceptionMessage.h"
#include "gui/FileDialogs.h"
#include "gui/FileFolders.h"
#include "gui/OutcomeMessages.h"
#include "gui/PictureCommands.h"
#include "gui/Question.h"
#include "gui/SlotListView.h"
#include "gui/SlotShow.h"
#include "gui/TextConversion.h"
#include "gui/Thumbnail.h"

namespace {

// The box lists this many refused pictures and counts the rest.
constexpr std::size_t kRefusalsListed = 15;

// One line per refused picture, by file name, then what the slot limit left out.
wxString RefusalText(const DocumentOutcome& outcome, std::size_t given)
{
    // An empty result means nothing was refused and nothing was cut by the slot limit; AddPictures
    // then shows no box.
    wxString text;
    const std::size_t refused = outcome.refused.size();
    if (refused > 0) {
        text << wxString::Format("%zu of %zu pictures could not be added:\n", refused, given);
        // Only the first kRefusalsListed refusals are named. With 20 refused, 15 lines are listed
        // and the tail reads "... and 5 more".
        for (std::size_t i = 0; i < refused && i < kRefusalsListed; ++i) {
            const RefusedPicture& picture = outcome.refused[i];
            // Names and reasons are cut for display (200 and 300) and converted lossily, so one
            // long or badly encoded name still gives a short line.
            const std::string name = CutForDisplay(picture.path.filename().u8string(), 200);
            text << "\n" << FromUtf8Lossy(name) << ": " << FromUtf8Lossy(CutForDisplay(picture.why, 300));
        }
        if (refused > kRefusalsListed)
            text << wxString::Format("\n... and %zu more", refused - kRefusalsListed);
    }
    // notAdded counts pictures the slot limit left out, not refused ones. It gets its own
    // paragraph, after a blank line when refusals come first.
    if (outcome.notAdded > 0) {
        if (!text.empty())
            text << "\n\n";
        text << wxString::Format("Max Slot Reached: %zu pictures were not added.", outcome.notAdded);
    }
    return text;
}

} // namespace

void PictureCommands::AskAndAddPictures()
{
    // Adding is offered only while the Add Slot button is enabled.
    if (!m_parts.addSlot->IsEnabled())
        return;
    FileDialogRequest request;
    request.parent = m_parts.frame;
    request.message = "Add Costume Slots From Pictures";
    request.defaultDir = m_folders.ForPictures();
    request.wildcard = "PNG Files (*.png)|*.png*|All Files (*.*)|*.*";
    // wxFD_MULTIPLE lets several pictures be picked at once; an empty answer ends the command.
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE;
    const wxArrayString paths = AskForFiles(request);
    if (paths.empty())
        return;
    std::vector<std::filesystem::path> pictures;
    pictures.reserve(paths.size());
    // Each chosen path becomes a filesystem path, so the dialog and a drop reach AddPictures in
    // the same form.
    for (const wxString& path : paths)
        pictures.push_back(ToFilePath(path));
    AddPictures(pictures);
}

void PictureCommands::AddPictures(const std::vector<std::filesystem::path>& pictures)
{
    // Checked again here because a drop calls this directly, without AskAndAddPictures.
    if (!m_parts.addSlot->IsEnabled() || pictures.empty())
        return;
    // Only the first picture's location is remembered as the next default folder for pictures.
    m_folders.RememberPicture(FromUtf8Lossy(pictures.front().u8string()));
    DocumentOutcome outcome;
    {
        // The busy cursor lives only in this block, so it is gone before any message box appears.
        wxBusyCursor busy;
        outcome = m_parts.document->AddPictures(pictures);
    }
    // A SlotLimit outcome is reported alone through ShowFailure and returns before any selection
    // or refusal text.
    if (outcome.result == DocumentOutcome::Result::SlotLimit) {
        ShowFailure(outcome);
        return;
    }
    if (outcome.Done() && !outcome.rows.empty()) {
        // The new slots stay selected together; the first is shown.
        m_parts.slots->SelectRows(outcome.rows, outcome.rows.front());
        // The window is told of the new selection before ShowMain shows the first added slot.
        m_parts.selectionChanged();
        m_show.ShowMain();
        if (outcome.rows.size() == 1)
            wxLogStatus(m_parts.frame, "Added 1 costume slot from a picture");
        else
            wxLogStatus(m_parts.frame, "Added %zu costume slots from pictures", outcome.rows.size());
    }
    // Refusals and the slot-limit count are shown even when some slots were added. The generic
    // failure box appears only when there is no refusal text.
    const wxString refusals = RefusalText(outcome, pictures.size());
    if (!refusals.empty())
        wxMessageBox(refusals, "Add from Pictures", wxOK | wxICON_WARNING | wxCENTRE, m_parts.frame);
    else if (outcome.result == DocumentOutcome::Result::Failed)
        ShowFailure(outcome);
}

namespace {

// The picture of a record whose thumbnail the window shows as `thumbnail`:
// the window library writes the thumbnail as the base image, and the record
// is embedded. False with `error` to show.
bool BuildPicture(const wxBitmap& thumbnail, const nlohmann::json& record, std::string& picture, wxString& error)
{
    // The thumbnail is written as PNG in memory. That PNG is decoded into a BaseImage, and both
    // are passed to EncodeCostumePicture with the record.
    wxMemoryOutputStream stream;
    if (!thumbnail.IsOk() || !thumbnail.ConvertToImage().SaveFile(stream, wxBITMAP_TYPE_PNG)) {
        error = "Export Failed";
        return false;
    }
    // GetLength gives the number of bytes written; the buffer is sized to match before CopyTo
    // fills it.
    std::string basePng(static_cast<std::size_t>(stream.GetLength()), '\0');
    stream.CopyTo(basePng.data(), basePng.size());
    BaseImage image;
    std::string why;
    // A reason from either step, left in `why`, becomes the error shown for this slot.
    if (!DecodeBaseImage(basePng, image, why) || !EncodeCostumePicture(image, basePng, record, picture, why)) {
        error = FromUtf8Lossy(why);
        return false;
    }
    return true;
}

// The box lists this many failures and counts the rest.
constexpr std::size_t kFailuresListed = 15;

} // namespace

void PictureCommands::ExportSeveral(const std::vector<std::size_t>& rows)
{
    FileDialogRequest request;
    request.parent = m_parts.frame;
    request.message = wxString::Format("Export %zu Costumes To Folder", rows.size());
    request.defaultDir = m_folders.ForPictures();
    request.style = wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST;
    // An empty answer means the dialog was dismissed, and nothing is written.
    const wxString folder = AskForFolder(request);
    if (folder.empty())
        return;

    try {
        // The folder is looked up once and held: every picture lands in it,
        // whatever its path names meanwhile, and no name in it is followed
        // as a link.
        HeldFolder held;
        const HeldFolder::Status found = held.Open(ToFilePath(folder));
        if (found != HeldFolder::Status::Open) {
            // Only Failed carries a reason from HeldFolder; any other status other than Open is
            // reported as "not a folder".
            const std::string why = found == HeldFolder::Status::Failed ? held.Reason() : std::string("not a folder");
            ShowPictureError(m_parts.frame, "Export Failed: " + FromUtf8Lossy(CutForDisplay(why)));
            return;
        }
        // The folder is remembered only after it opened.
        m_folders.RememberPicture(folder + wxFileName::GetPathSeparator());

        struct Planned
        {
            std::string key;
            std::string fileName;
        };
        std::vector<Planned> plan;
        // One namer is shared by all rows in their order, and every file name is fixed before
        // anything is written.
        PictureFileNamer namer;
        std::size_t occupied = 0;
        for (std::size_t row : rows) {
            const std::string key = m_parts.document->KeyAt(row);
            plan.push_back({key, namer.Next(key)});
            // Clashes are counted in the held folder before any write, so one question covers them
            // all. With 3 of 10 names already taken, the user is asked once, and a Yes applies to
            // all 10.
            occupied += held.Occupied(plan.back().fileName) ? 1 : 0;
        }
        // Replace mode applies to the whole run. After a confirmed clash every picture uses
        // ReplaceEntry; with no clash each uses CreateOnly, so a file that appears after the check
        // is not replaced.
        const bool replace = occupied > 0;
        if (replace &&
            !ConfirmedByYes(wxString::Format("%zu of the %zu pictures already exist in %s.\nReplace them?", occupied,
                                             plan.size(), folder),
                            "Confirm Overwrite", wxYES_NO | wxICON_QUESTION, m_parts.frame))
            return;

        wxBusyCursor busy;
        // One file mode is taken for every picture of the run.
        const unsigned mode = NewFileMode();
        std::vector<wxString> failures;
        std::size_t written = 0;
        for (const Planned& entry : plan) {
            // Each record is looked up again by key at write time; a key without an object record
            // ends up as a failure line.
            const nlohmann::json* record = m_parts.document->Record(entry.key);
            wxString error;
            std::string picture;
            bool built = false;
            if (record && record->is_object()) {
                // The thumbnail text is taken from the whole record set for this record. Without
                // one, the slot fails with its own message.
                const std::optional<std::string_view> thumbnail = ThumbnailText(m_parts.document->Records(), *record);
                if (thumbnail) {
                    const wxBitmap bitmap = DecodeThumbnailQuietly(FromUtf8(std::string(*thumbnail)));
                    built = BuildPicture(bitmap, *record, picture, error);
                } else {
                    error = "No Thumbnail Image Found";
                }
            }
            if (built) {
                // The picture is written relative to the held folder's descriptor. If preparing it
                // already failed, that error becomes the result and Place is skipped.
                PreparedFile file(held.Fd(), entry.fileName, picture, mode);
                SafeWriteResult result;
                if (file.Error().empty())
                    result = file.Place(replace ? AtName::ReplaceEntry : AtName::CreateOnly);
                else
                    result.error = file.Error();
                // A written picture skips the failure line; every other path falls through to one
                // line labelled by the slot.
                if (result.ok) {
                    ++written;
                    continue;
                }
                error = "Export Failed: " + FromUtf8Lossy(CutForDisplay(result.error, 300));
            }
            // The slot label is cut to 200 characters before the error is appended.
            failures.push_back(FromUtf8Lossy(CutForDisplay(SlotLabel(entry.key), 200)) + ": " + error);
        }
        int flushError = 0;
        // The folder is flushed only when something was written. A flush failure adds its own
        // line, with the errno value turned into text through generic_category.
        if (written > 0 && !held.Flush(flushError))
            failures.push_back("The folder could not be flushed to disk: " +
                               FromUtf8Lossy(std::error_code(flushError, std::generic_category()).message()));
        // The status line is set in every case, naming how many of the planned costumes were
        // written.
        wxLogStatus(m_parts.frame, "Exported %zu of %zu costumes to %s", written, plan.size(), folder);
        if (!failures.empty()) {
            // The heading counts slots not written; the lines below may also include the flush
            // line.
            wxString text = wxString::Format("%zu of %zu costumes could not be exported:\n", plan.size() - written,
                                             plan.size());
            for (std::size_t i = 0; i < failures.size() && i < kFailuresListed; ++i)
                text << "\n" << failures[i];
            if (failures.size() > kFailuresListed)
                text << wxString::Format("\n... and %zu more", failures.size() - kFailuresListed);
            wxMessageBox(text, "Error", wxOK | wxICON_ERROR | wxCENTRE, m_parts.frame);
        }
    } catch (...) {
        // Any exception from the folder, naming or writing ends the export with a message box;
        // pictures already placed stay in the folder.
        ShowExceptionMessage(std::current_exception());
    }
}
