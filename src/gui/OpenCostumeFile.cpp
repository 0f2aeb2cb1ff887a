#include "gui/OpenCostumeFile.h"

#include <stdexcept>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "gui/ExceptionMessage.h"
#include "gui/FileDialogs.h"
#include "gui/TextConversion.h"
#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"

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

nlohmann::json ReadCostumeSaveFile(const wxString& path, FileStamp* stamp)
{
    nlohmann::json outer;
    try {
        // A file that cannot be read (missing, not a regular file, too large)
        // is refused like one that is not JSON, with the reason shown first.
        std::string text, why;
        if (!ReadFileBytes(ToFilePath(path), text, &why, kMaxFileBytes, stamp))
            throw std::runtime_error(why);
        outer = ParseJsonText(std::move(text));
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
        outer = nullptr;
    }

    if (const auto refusal = FindRefusal(outer)) {
        wxMessageBox(FromUtf8(*refusal), "Incorrect File", wxOK | wxICON_ERROR);
        return nullptr;
    }
    return outer;
}
