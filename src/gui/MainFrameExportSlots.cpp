// MainFrame: Export with several slots selected, a costume picture of each
// into a folder, named as costume-tool export-all names them.

#include <system_error>

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include "gui/ExceptionMessage.h"
#include "gui/FileDialogs.h"
#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
#include "gui/Question.h"
#include "gui/TextConversion.h"
#include "gui/Thumbnail.h"
#include "core/editing/PictureFileNames.h"
#include "core/files/HeldFolder.h"
#include "core/files/NoFollowWrite.h"
#include "core/files/TemporaryFile.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/SlotNaming.h"

namespace {

// The picture of a record whose thumbnail the window shows as `thumbnail`:
// the window library writes the thumbnail as the base image, and the record
// is embedded. False with `error` to show.
bool BuildPicture(const wxBitmap& thumbnail, const nlohmann::json& record, std::string& picture, wxString& error)
{
    // The thumbnail is written as PNG into memory; those bytes, and the image decoded from them,
    // are what the record is embedded with.
    wxMemoryOutputStream stream;
    // A bitmap that is not ok, such as one whose thumbnail could not be decoded, fails here with
    // the plain "Export Failed".
    if (!thumbnail.IsOk() || !thumbnail.ConvertToImage().SaveFile(stream, wxBITMAP_TYPE_PNG)) {
        error = "Export Failed";
        return false;
    }
    std::string basePng(static_cast<std::size_t>(stream.GetLength()), '\0');
    stream.CopyTo(basePng.data(), basePng.size());
    BaseImage image;
    std::string why;
    // Encoding runs only after decoding succeeds; both report into the same `why`.
    if (!DecodeBaseImage(basePng, image, why) || !EncodeCostumePicture(image, basePng, record, picture, why)) {
        error = FromUtf8Lossy(why);
        return false;
    }
    return true;
}

// The box lists this many failures and counts the rest.
constexpr std::size_t kFailuresListed = 15;

} // namespace

void MainFrame::ExportSlots(const std::vector<std::size_t>& rows)
{
    FileDialogRequest request;
    request.parent = this;
    request.message = wxString::Format("Export %zu Costumes To Folder", rows.size());
    request.defaultDir = StartFolderForPictures();
    request.style = wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST;
    const wxString folder = AskForFolder(request);
    // An empty folder means no folder was chosen; nothing is written.
    if (folder.empty())
        return;

    try {
        // The folder is looked up once and held: every picture lands in it,
        // whatever its path names meanwhile, and no name in it is followed
        // as a link.
        HeldFolder held;
        const HeldFolder::Status found = held.Open(ToFilePath(folder));
        // A Failed status is shown with its system error message; any other status that is not
        // Open is shown as "not a folder".
        if (found != HeldFolder::Status::Open) {
            const std::string why = found == HeldFolder::Status::Failed
                                        ? std::error_code(held.Error(), std::generic_category()).message()
                                        : std::string("not a folder");
            ShowPictureError(this, "Export Failed: " + FromUtf8Lossy(CutForDisplay(why)));
            return;
        }
        // The trailing separator makes the remembered path name the chosen folder itself.
        RememberPictureFolder(folder + wxFileName::GetPathSeparator());

        struct Planned
        {
            std::string key;
            std::string fileName;
        };
        std::vector<Planned> plan;
        PictureFileNamer namer;
        std::size_t occupied = 0;
        // Every file name is planned before anything is written, so the overwrite question can
        // count how many already exist.
        for (std::size_t row : rows) {
            const std::string key = m_document.KeyAt(row);
            plan.push_back({key, namer.Next(key)});
            occupied += held.Occupied(plan.back().fileName) ? 1 : 0;
        }
        // The choice is made once for the whole export. If 3 of 10 names exist, one question
        // covers all of them and No ends the export with nothing written. When no name exists,
        // every file is placed create-only, so a file that appears meanwhile makes that one write
        // fail instead of being replaced.
        const bool replace = occupied > 0;
        if (replace &&
            !ConfirmedByYes(wxString::Format("%zu of the %zu pictures already exist in %s.\nReplace them?", occupied,
                                             plan.size(), folder),
                            "Confirm Overwrite", wxYES_NO | wxICON_QUESTION, this))
            return;

        wxBusyCursor busy;
        const unsigned mode = NewFileMode();
        std::vector<wxString> failures;
        std::size_t written = 0;
        for (const Planned& entry : plan) {
            // The record is looked up again by key at write time; a record that is missing or not
            // an object becomes a failure line.
            const nlohmann::json* record = m_document.Record(entry.key);
            wxString error;
            std::string picture;
            bool built = false;
            if (record && record->is_object()) {
                const auto thumbnail = record->find("base64ThumbnailImage");
                if (thumbnail != record->end() && thumbnail->is_string()) {
                    const wxBitmap bitmap = DecodeThumbnailQuietly(FromUtf8(thumbnail->get<std::string>()));
                    built = BuildPicture(bitmap, *record, picture, error);
                } else {
                    error = "No Thumbnail Image Found";
                }
            }
            if (built) {
                // The picture is prepared against the held folder's descriptor; an error in
                // preparing is reported like one in placing.
                PreparedFile file(held.Fd(), entry.fileName, picture, mode);
                SafeWriteResult result;
                if (file.Error().empty())
                    result = file.Place(replace ? AtName::ReplaceEntry : AtName::CreateOnly);
                else
                    result.error = file.Error();
                if (result.ok) {
                    ++written;
                    continue;
                }
                // A placing error is cut to 300 characters and prefixed like the single-picture
                // export's message.
                error = "Export Failed: " + FromUtf8Lossy(CutForDisplay(result.error, 300));
            }
            // Each failure line starts with the slot's label, cut to 200 characters.
            failures.push_back(FromUtf8Lossy(CutForDisplay(SlotLabel(entry.key), 200)) + ": " + error);
        }
        int flushError = 0;
        // The flush is tried only when something was written; its failure adds a line of its own,
        // tied to no slot.
        if (written > 0 && !held.Flush(flushError))
            failures.push_back("The folder could not be flushed to disk: " +
                               FromUtf8Lossy(std::error_code(flushError, std::generic_category()).message()));
        wxLogStatus(this, "Exported %zu of %zu costumes to %s", written, plan.size(), folder);
        if (!failures.empty()) {
            // The count comes from slots that were not written, so a flush failure adds a line but
            // not to the count. For example, 10 planned and 8 written, with a failed flush, shows
            // "2 of 10" above three lines.
            wxString text = wxString::Format("%zu of %zu costumes could not be exported:\n", plan.size() - written,
                                             plan.size());
            for (std::size_t i = 0; i < failures.size() && i < kFailuresListed; ++i)
                text << "\n" << failures[i];
            if (failures.size() > kFailuresListed)
                text << wxString::Format("\n... and %zu more", failures.size() - kFailuresListed);
            wxMessageBox(text, "Error", wxOK | wxICON_ERROR | wxCENTRE, this);
        }
    } catch (...) {
        // An exception ends the remaining exports; pictures already placed stay in the folder.
        ShowExceptionMessage(std::current_exception());
    }
}
