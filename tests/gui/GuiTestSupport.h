#pragma once

// Shared by the window tests: answering message boxes, answering file
// dialogs, reaching MainFrame's controls, and a fixture with a fresh profile.

#include <gtest/gtest.h>

#include <wx/wx.h>
#include <wx/dnd.h>

class GTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/FileDialogs.h"
#include "gui/MainFrame.h"
#include "gui/DocumentPath.h"
#include "gui/FileField.h"
#include "gui/ParameterView.h"
#include "gui/RecentFilesMenu.h"
#include "gui/SlotListView.h"
#include "gui/ThumbnailView.h"
#include "support/Fixtures.h"

// Turns a wrong or missing dialog into a failure of the running test, and
// never lets an unexpected dialog block the run.
class GTestModalHook : public wxTestingModalHook
{
public:
    GTestModalHook(const char* file, int line, const char* func) : wxTestingModalHook(file, line, func) {}

protected:
    int Enter(wxDialog* dialog) override
    {
        const int answer = wxTestingModalHook::Enter(dialog);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message; }
};

// A message box with this caption and message (or, with `exact` false, a
// message containing it), answered with `answer`.
class ExpectBox : public wxExpectModal<wxMessageDialog>
{
public:
    ExpectBox(const wxString& caption, const wxString& message, int answer = wxID_OK, bool exact = true)
        : wxExpectModal<wxMessageDialog>(answer), m_caption(caption), m_message(message), m_exact(exact)
    {
    }

protected:
    wxString GetDefaultDescription() const override
    {
        return "message box \"" + m_caption + "\": \"" + m_message + "\"";
    }
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), m_caption) << dialog->GetMessage();
        if (m_exact)
            EXPECT_EQ(dialog->GetMessage(), m_message);
        else
            EXPECT_TRUE(dialog->GetMessage().Contains(m_message)) << dialog->GetMessage();
        return wxExpectModal<wxMessageDialog>::OnInvoked(dialog);
    }

private:
    wxString m_caption, m_message;
    bool m_exact;
};

inline ExpectBox ExceptionBox(const wxString& fragment = wxString())
{
    return ExpectBox("Exception Caught", fragment, wxID_OK, false);
}

// Answers every file dialog with the queued paths (an empty one cancels) and
// records what each dialog asked.
class FileDialogAnswers
{
public:
    explicit FileDialogAnswers(std::vector<wxString> answers);
    ~FileDialogAnswers();
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    std::vector<wxString> m_answers;
    std::vector<FileDialogRequest> m_requests;
};

// MainFrame keeps its controls private; the tests read them through here.
struct MainFrameTestAccess
{
    MainFrame& frame;

    wxListBox* SlotList() const { return frame.m_slots->List(); }
    wxListBox* ImportList() const { return frame.m_importSlots->List(); }
    wxTreeCtrl* Tree() const { return frame.m_parameters->Tree(); }
    wxCheckBox* AllowR15Mode() const { return frame.m_allowR15ModeCheckBox; }
    wxButton* Export() const { return frame.m_exportButton; }
    wxButton* Overwrite() const { return frame.m_overwriteButton; }
    wxButton* Transfer() const { return frame.m_transferButton; }
    wxButton* OpenImport() const { return frame.m_openImportButton; }
    wxTextCtrl* ValueText() const { return frame.m_parameters->ValueBox(); }
    wxNotebook* Notebook() const { return frame.m_notebook; }
    wxStaticText* ImportLabel() const { return frame.m_importFileLabel; }
    ThumbnailView* Thumbnail() const { return frame.m_thumbnail; }
    ThumbnailView* ImportThumbnail() const { return frame.m_importThumbnail; }
    const wxBitmap& ThumbnailBitmap() const { return frame.m_thumbnail->Bitmap(); }
    std::vector<wxButton*> SlotButtons() const
    {
        return {frame.m_addSlotButton, frame.m_removeSlotButton, frame.m_moveSlotUpButton,
                frame.m_moveSlotDownButton};
    }
    wxMenu* SlotMenu() const { return frame.m_slotMenu; }
    wxMenu* FileMenu() const { return frame.m_fileMenu; }
    wxMenu* RecentMenu() const { return frame.m_recentFiles->Menu(); }
    wxMenuItem* OpenRecentItem() const { return frame.m_recentFiles->Item(); }
    const wxFileHistory& RecentFiles() const { return frame.m_recentFiles->Files(); }
    const CostumeSaveData& Document() const { return frame.m_document.Records(); }
    wxString FilePath() const { return DocumentPath(frame.m_document); }
    const wxString& ShownSlot() const { return frame.m_slots->ShownName(); }
    const std::string& ShownSlotKey() const { return frame.m_slots->ShownKey(); }
    const CostumeSaveData& ImportDocument() const { return frame.m_document.ImportRecords(); }
    const std::string& ShownImportSlotKey() const { return frame.m_importSlots->ShownKey(); }
    ValueKind CurrentValueKind() const { return frame.m_parameters->CurrentValueKind(); }
    const wxString& ValueString() const { return frame.m_parameters->ValueString(); }
    bool BackupMade() const { return frame.m_document.BackupMade(); }
    // The records themselves, for a test that plants a value no command makes.
    CostumeSaveData& MutableDocument() const { return const_cast<CostumeSaveData&>(frame.m_document.Records()); }
    std::uint32_t SlotCounter() const { return frame.m_document.SlotNameCounter(); }
    wxMenu* EditMenu() const { return frame.m_editMenu; }
    const EditHistory& History() const { return frame.m_document.History(); }
    // An empty history with another bound, so a test reaches it with small steps.
    void BoundHistory(std::size_t maxBytes) const { frame.m_document.LimitHistory(maxBytes); }

    bool SaveEnabled() const { return frame.m_fileMenu->IsEnabled(wxID_SAVE); }
    bool HasChanges() const { return frame.m_document.HasChanges(); }
    wxPanel* TransferPage() const { return frame.m_transferPage; }
    GalleryPanel* Gallery() const { return frame.m_galleryPage; }
    wxStaticText* FileField() const { return frame.m_fileField->Text(); }
    // The file drop target of the window, the Transfer page or the thumbnail.
    wxFileDropTarget* DropTarget(DropPlace place) const;
    // Drops the files as a drag would, then lets the drop's work run.
    bool Drop(DropPlace place, const std::vector<wxString>& files) const;
    // True when all four slot buttons and menu items have this state.
    bool SlotCommandsAre(bool enabled) const;
    wxString Status() const { return frame.GetStatusBar()->GetStatusText(); }
    std::vector<wxString> SlotNames() const;
    // The keys of the main and the import list, in list order: the
    // document's order, once the list is seen to show a label for each.
    std::vector<std::string> SlotKeys() const;
    std::vector<std::string> ImportKeys() const;
    // Selects an entry as a click would, through the list's event.
    void SelectSlot(int index) const;
    void Command(int menuId) const;

    // The import view.
    const wxString& ShownImportSlot() const { return frame.m_importSlots->ShownName(); }
    std::vector<wxString> ImportNames() const;
    // Selects an import entry as a click would, through the list's event.
    void SelectImportSlot(int index) const;
    // Clicks a button; clicking a disabled one fails the test, as it could not happen.
    void Press(wxButton* button) const;
};

// Processes pending events for a while, so paints and layouts happen.
void PumpEvents(int milliseconds = 100);

// Clicks an entry of a list on screen with the real pointer, so that the
// click goes the whole way through the toolkit. The window must be shown.
// False when the entry is not visible.
bool ClickListRow(wxListBox* list, int index);

// Each test gets a fresh profile folder in USERPROFILE and deletes its windows.
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The default save file below the profile folder.
    std::filesystem::path WriteDefaultSave(const std::string& text) const;
    // Builds the window the way the program does (the start-up load included).
    MainFrame* MakeFrame();
    MainFrameTestAccess Access() const { return {*m_frame}; }
    // A key pressed and released through the X server.
    void Key(int key, int modifiers = wxMOD_NONE);
    // The keys travel through the X server: waits (bounded) until the window
    // shows what is expected, then a little more so a late change shows too.
    void Settle(const std::function<bool()>& done);

    TempDir m_dir;
    MainFrame* m_frame = nullptr;
};

// The tree below an item as indented lines ("label" per item, two blanks per
// level), every item expanded to list it and collapsed again.
std::vector<std::string> TreeLines(wxTreeCtrl* tree);

// Records the status messages in order while it lives; they still reach the
// status line.
class StatusRecorder
{
public:
    StatusRecorder();
    ~StatusRecorder();
    const std::vector<wxString>& Messages() const;

private:
    class Target;
    Target* m_target;
    wxLogChain* m_chain;
};
