// MainFrame: writing the main document back to its file.

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/Question.h"
#include "gui/TextConversion.h"
#include "core/editing/ReplaceConsent.h"
#include "core/files/SaveBackup.h"
#include "core/savefile/SaveFile.h"
#include "gui/BusyCursorPause.h"
#include "gui/SlotListKeys.h"
#include "core/savefile/SlotNaming.h"

void MainFrame::OnSaveFile(wxCommandEvent&)
{
    const wxString path = m_costumeFilePath;
    // The game may write the file at any time, also while a question below
    // is open: the check runs before the questions and again on the very
    // file the new one replaces, at the moment it replaces it.
    ReplaceConsent consent(ToFilePath(path), m_documentState.KnownStamp(), [this] {
        BusyCursorPause answering;
        return ConfirmReplacingChangedFile();
    });
    if (wxFileExists(path)) {
        if (!wxFile::Access(path, wxFile::write)) {
            wxMessageBox("Access Denied", "Unable to Save", wxOK | wxCENTRE);
            return;
        }
        if (!consent.Check())
            return;
        // Escape or the box's close button keep the file as it is, as No does.
        if (!ConfirmedByYes(wxString::Format("Confirm Overwrite :\n%s", path), "Confirm Overwrite", wxYES_NO, this))
            return;
    }

    wxLogStatus(this, "Saving Costume Save Data");

    // The whole text is built before anything on disk is touched, so a value
    // that cannot be written (text that is not UTF-8) leaves the file as it was.
    wxBusyCursor busy;
    // It is the text of BuildSaveData's copy, printed without making the copy.
    SafeWriteResult result;
    try {
        const std::string text = SerialiseSaveFileInListOrder(m_costumeData, ListedSlotKeys(m_costumeSlotList));
        SafeWriteOptions options;
        consent.Guard(options);
        result = SaveWithSafetyCopy(ToFilePath(path), text, m_backupMade, options);
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        return;
    }
    MarkSaved(result);
    if (result.cancelled)
        return;
    if (!result.ok) {
        wxMessageBox(FromUtf8Lossy(CutForDisplay(result.error)), "Unable to Save", wxOK | wxCENTRE);
        return;
    }
    if (!result.ownerNotice.empty())
        wxLogStatus(this, "Costume Save Data Successfully Saved, but %s",
                    FromUtf8Lossy(CutForDisplay(result.ownerNotice)));
    else
        wxLogStatus(this, "Costume Save Data Successfully Saved");
}
