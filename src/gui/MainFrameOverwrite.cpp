// MainFrame: overwriting the shown slot from a costume picture.

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/log.h>

#include "gui/FileDialogs.h"
#include "gui/MainFrame.h"
#include "gui/SlotListView.h"
#include "gui/OutcomeMessages.h"
#include "gui/TextConversion.h"
#include "gui/OutcomeMessages.h"

void MainFrame::OnButtonImportCostume(wxCommandEvent&)
{
    // Enabled only while a slot is shown (an empty key is a legal slot name, so
    // the key alone cannot tell); never write a record that no list shows.
    if (!m_overwriteButton->IsEnabled() || !m_document.Record(m_slots->ShownKey()) || !OneSlotSelected())
        return;

    FileDialogRequest request;
    request.parent = this;
    request.message = "Open Property Embedded Costume Image File";
    request.defaultDir = StartFolderForPictures();
    request.wildcard = "PNG Files (*.png)|*.png*|All Files (*.*)|*.*";
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const wxString path = AskForFile(request);
    if (path.empty())
        return;
    OverwriteShownSlotFromFile(path);
}

void MainFrame::OverwriteShownSlotFromFile(const wxString& path)
{
    if (!m_overwriteButton->IsEnabled() || !m_document.Record(m_slots->ShownKey()) || !OneSlotSelected())
        return;
    RememberPictureFolder(path);
    wxLogStatus(this, "Importing %s", path);

    const DocumentOutcome outcome = m_document.Overwrite(m_slots->SelectedRow(), ToFilePath(path));
    if (outcome.result == DocumentOutcome::Result::PictureFailed) {
        ShowPictureError(this, FromUtf8Lossy(outcome.why));
        return;
    }
    if (ShowFailure(outcome) || !outcome.Done())
        return;
    LoadMainCostume();
    wxLogStatus(this, "Successfully imported %s", path);
}
