// MainFrame: overwriting the shown slot from a costume picture.

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/log.h>

#include "gui/ExceptionMessage.h"
#include "gui/FileDialogs.h"
#include "gui/MainFrame.h"
#include "gui/TextConversion.h"
#include "core/files/FileBytes.h"
#include "core/picture/CostumePicture.h"
#include "gui/MainFramePicture.h"

void MainFrame::OnButtonImportCostume(wxCommandEvent&)
{
    // Enabled only while a slot is shown (an empty key is a legal slot name, so
    // the key alone cannot tell); never write a record that no list shows.
    nlohmann::json& dictionary = m_costumeData.dictionary;
    if (!m_overwriteButton->IsEnabled() || !dictionary.is_object() || !dictionary.contains(m_shownSlotKey))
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
    nlohmann::json& dictionary = m_costumeData.dictionary;
    if (!m_overwriteButton->IsEnabled() || !dictionary.is_object() || !dictionary.contains(m_shownSlotKey))
        return;
    RememberPictureFolder(path);
    wxLogStatus(this, "Importing %s", path);

    try {
        // A file that cannot be read (a pipe, a folder, one too large) is
        // reported with the reason, as the decoder would report empty data.
        std::string bytes;
        std::string why;
        if (!ReadFileBytes(ToFilePath(path), bytes, &why, kMaxPictureFileBytes)) {
            ShowPictureError(this, FromUtf8Lossy("Decoder Error: " + why));
            return;
        }
        // Every text is checked before the record is touched: all or nothing.
        CostumePictureTexts texts;
        std::string error;
        if (!ReadCostumePicture(bytes, texts, error)) {
            ShowPictureError(this, FromUtf8Lossy(error));
            return;
        }
        // The history keeps the record as it was; the new one replaces it whole.
        nlohmann::json record = dictionary.at(m_shownSlotKey);
        ApplyCostumePicture(record, std::move(texts));
        const int row = m_costumeSlotList->GetSelection();
        ChangeDocument(&m_costumeData, m_costumeSlotList,
                       MakeReplaceValueStep(kOverwriteStep, m_shownSlotKey,
                                            row == wxNOT_FOUND ? kNoRow : static_cast<std::size_t>(row), {},
                                            std::move(record)));
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        return;
    }
    LoadMainCostume();
    wxLogStatus(this, "Successfully imported %s", path);
}
