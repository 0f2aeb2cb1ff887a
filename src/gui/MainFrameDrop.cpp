// MainFrame: files dropped onto the window act like the commands they stand for.

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

#include "gui/CostumeCodeCommands.h"
#include "gui/GalleryPanel.h"
#include "gui/MainFrame.h"
#include "gui/SlotListView.h"
#include "gui/TextConversion.h"
#include "gui/ThumbnailView.h"

namespace {

// One per place that treats drops its own way; the innermost target under
// the pointer gets the drop.
class CostumeFileDropTarget : public wxFileDropTarget
{
public:
    CostumeFileDropTarget(MainFrame* frame, DropPlace place) : m_frame(frame), m_place(place) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        return m_frame->DropFiles(m_place, files);
    }

private:
    MainFrame* m_frame;
    DropPlace m_place;
};

// The slot list and the Gallery: pictures dropped there become new slots.
class SlotsDropTarget : public wxFileDropTarget
{
public:
    explicit SlotsDropTarget(MainFrame* frame) : m_frame(frame) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        return m_frame->DropFilesOnSlots(files);
    }

private:
    MainFrame* m_frame;
};

}  // namespace

void MainFrame::InstallDropTargets()
{
    SetDropTarget(new CostumeFileDropTarget(this, DropPlace::Window));
    m_transferPage->SetDropTarget(new CostumeFileDropTarget(this, DropPlace::TransferPage));
    m_thumbnail->SetDropTarget(new CostumeFileDropTarget(this, DropPlace::Thumbnail));
    m_slots->List()->SetDropTarget(new SlotsDropTarget(this));
    m_galleryPage->SetDropTarget(new SlotsDropTarget(this));
}

bool MainFrame::DropFilesOnSlots(const wxArrayString& files)
{
    // Text files holding costume codes add their costumes as Paste does.
    std::vector<std::filesystem::path> codeFiles;
    for (const wxString& file : files)
        if (LooksLikeCodeFile(ToUtf8(file)))
            codeFiles.push_back(ToFilePath(file));
    if (!codeFiles.empty() && codeFiles.size() == files.size() && CanPasteCode()) {
        CallAfter([this, codeFiles] { m_codes->AddFromTextFiles(codeFiles); });
        return true;
    }
    std::vector<std::filesystem::path> pictures;
    for (const wxString& file : files) {
        if (!LooksLikePicture(ToUtf8(file)))
            return DropFiles(DropPlace::Window, files);
        pictures.push_back(ToFilePath(file));
    }
    if (pictures.empty() || !CanAddFromPictures())
        return DropFiles(DropPlace::Window, files);
    CallAfter([this, pictures] { m_pictures->AddPictures(pictures); });
    return true;
}

bool MainFrame::DropFiles(DropPlace place, const wxArrayString& files)
{
    std::vector<std::string> paths;
    for (const wxString& file : files)
        paths.push_back(ToUtf8(file));
    // A picture goes where the Overwrite command would put it, and only while
    // that command is available.
    const DropDecision decision = DecideDrop(paths, place, m_overwriteButton->IsEnabled());
    // The drag source waits for this call to return: questions and message
    // boxes come afterwards, from the event loop.
    CallAfter([this, decision] { ApplyDrop(decision); });
    return decision.action != DropAction::Refuse;
}

void MainFrame::ApplyDrop(const DropDecision& decision)
{
    const wxString path = FromUtf8(decision.path);
    switch (decision.action) {
    case DropAction::OpenMainFile:
        OpenChosenMainFile(path);
        break;
    case DropAction::OpenImportFile:
        OpenImportFile(path);
        break;
    case DropAction::OverwriteShownSlot:
        OverwriteShownSlotFromFile(path);
        break;
    case DropAction::Refuse:
        wxMessageBox(FromUtf8(decision.reason), "Incorrect File", wxOK | wxCENTRE, this);
        break;
    }
}
