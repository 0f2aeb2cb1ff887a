#pragma once

#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/frame.h>

#include "core/document/CostumeDocument.h"
#include "core/editing/DroppedFiles.h"
#include "gui/CommandTable.h"
#include "gui/OpenCommands.h"
#include "gui/PictureCommands.h"
#include "gui/SaveCommands.h"
#include "gui/SlotCommands.h"
#include "gui/SlotShow.h"
#include "gui/WindowParts.h"

class wxButton;
class wxCheckBox;
class wxKeyEvent;
class wxMenu;
class wxMenuBar;
class wxNotebook;
class wxPanel;
class wxStaticText;
class FileField;
class FileFolders;
class GalleryPanel;
class ParameterView;
class RecentFilesMenu;
class SlotListView;
class ThumbnailView;
class CostumeCodeCommands;

// Menu ids that are not the library's stock ids.
enum
{
    ID_MOVE_SLOT_UP = 1000,
    ID_MOVE_SLOT_DOWN = 1001,
    ID_ADD_SLOT = 1010,
    ID_DELETE_SLOT = 1011,
    ID_ADD_FROM_PICTURES = 1012,
    ID_COPY_CODE = 1013,
    ID_COPY_CODE_WITHOUT_PICTURE = 1014,
    ID_PASTE_CODE = 1015,
    ID_EXPORT_ONTO_PICTURE = 1016,
    ID_UNDO_STEP = 1100,
    ID_REDO_STEP = 1101,
    ID_HISTORY_DROPPED = 1102,
    // Commands reached by a button or a key only.
    ID_EXPORT_COSTUME = 1200,
    ID_OVERWRITE_COSTUME = 1201,
    ID_TRANSFER_SLOT = 1202,
    ID_FIND_IN_GALLERY = 1203,
};

inline constexpr const char* kWindowTitle = "Velda Costume Manager / Editor Ver. 0.3a";

// The one window: its layout, and the wiring of the document's views and
// the command table to the handlers, which live in files of their own by
// subject (SlotCommands, SaveCommands, OpenCommands, PictureCommands). The
// work on save data lives in the wx-free document.
class MainFrame : public wxFrame
{
public:
    // With `startFile`, opens it instead of the start-up load (a file named on
    // the command line).
    explicit MainFrame(const wxString& title, const wxString& startFile = wxString());
    ~MainFrame() override;

    // Some toolkits (GTK) measure controls with the inherited larger font
    // only once the window is on screen; call after showing it.
    void FitControlsToFont();

    // Shows the slot selected in the main list.
    void LoadMainCostume() { m_show->ShowMain(); }

    // A change that is not in the edit history: no state the document holds
    // matches the file any more.
    void MarkChanged() { m_document.ForgetSaved(); }

    // A drop of files onto `place` (MainFrameDrop.cpp): acts like the
    // command it stands for, later, once the drop itself has finished. False
    // when the files are refused (the reason is shown).
    bool DropFiles(DropPlace place, const wxArrayString& files);
    // A drop onto the slot list or the Gallery: costume pictures become new
    // slots as Add from Pictures makes them; anything else is a drop onto
    // the window.
    bool DropFilesOnSlots(const wxArrayString& files);

private:
    friend struct MainFrameTestAccess;
    using SlotProblems = SlotShow::Problems;

    // Layout (MainFrame.cpp) and wiring (MainFrameEvents.cpp).
    void BuildInterface();
    void BuildHandlers();
    void BindEvents();
    void OnClose(wxCloseEvent& event);
    // Every change to the main document, a command's or an undo's, ends
    // here: the Edit menu names what it can take back, the file field and
    // the Gallery follow.
    void AfterMainDocumentChanged();

    // The command table (gui/CommandTable.cpp): the menus, the buttons'
    // tooltips, the keys and the enabling are made from it.
    static const std::vector<Command>& Commands();
    void BuildMenus();
    void BindCommands();
    // Every command's enabling and changing label, brought up to date.
    void UpdateCommands();
    void OnCommandKey(wxKeyEvent& event);
    // What the table asks (gui/MainFrameCommandState.cpp) and runs: each
    // hands over to the view or the handler of its subject.
    bool Always() const;
    bool Never() const;
    bool CanSave() const;
    bool CanUndo() const;
    bool CanRedo() const;
    wxString UndoLabel() const;
    wxString RedoLabel() const;
    wxString DroppedStepsLabel() const;
    bool CanMoveSlotUp() const;
    bool CanMoveSlotDown() const;
    bool CanAddSlot() const;
    bool CanDeleteSlot() const;
    bool CanAddFromPictures() const;
    bool CanExport() const;
    bool CanOverwrite() const;
    bool CanTransfer() const;
    void OnOpenFile(wxCommandEvent&) { m_open->AskAndOpenMain(); }
    void OnSaveFile(wxCommandEvent&) { m_save->Save(); }
    void OnUndo(wxCommandEvent&) { m_slotCommands->StepThroughHistory(false); }
    void OnRedo(wxCommandEvent&) { m_slotCommands->StepThroughHistory(true); }
    void OnMoveSlotUp(wxCommandEvent&) { m_slotCommands->Move(-1); }
    void OnMoveSlotDown(wxCommandEvent&) { m_slotCommands->Move(+1); }
    void OnAddSlot(wxCommandEvent&) { m_slotCommands->Add(); }
    void OnDeleteSlot(wxCommandEvent&) { m_slotCommands->Delete(); }
    void OnButtonExportCostume(wxCommandEvent&) { m_pictures->Export(); }
    void OnButtonImportCostume(wxCommandEvent&) { m_pictures->AskAndOverwrite(); }
    void OnTransferSlot(wxCommandEvent&) { m_slotCommands->Transfer(); }
    void OnAddFromPictures(wxCommandEvent&) { m_pictures->AskAndAddPictures(); }
    // Costume codes (gui/CostumeCodeCommands.cpp).
    bool CanCopyCode() const;
    bool CanPasteCode() const;
    void OnCopyCode(wxCommandEvent&);
    void OnCopyCodeWithoutPicture(wxCommandEvent&);
    void OnPasteCode(wxCommandEvent&);
    // Export onto Picture (gui/ExportOntoPicture.cpp).
    bool CanExportOntoPicture() const;
    void OnExportOntoPicture(wxCommandEvent&);
    // File > Quit and Help > About (MainFrameHelp.cpp); the Gallery's
    // filter field (MainFrameGallery.cpp).
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnFindInGallery(wxCommandEvent& event);

    // Drops (MainFrameDrop.cpp) act through the commands they stand for.
    void InstallDropTargets();
    void ApplyDrop(const DropDecision& decision);
    void OpenChosenMainFile(const wxString& path) { m_open->OpenChosenMain(path); }
    void OpenImportFile(const wxString& path) { m_open->OpenImport(path); }
    void OverwriteShownSlotFromFile(const wxString& path) { m_pictures->OverwriteFromFile(path); }

    // The Gallery page (MainFrameGallery.cpp), which follows every change of
    // the main document and of its list.
    void BuildGalleryPage();
    // Selects the slot at the list row and shows it as choosing it in the
    // list does; then, if asked, opens the Edit page.
    void ShowSlotFromGallery(int row, bool openEditPage, SlotProblems problems);

    // Controls; owned by the window tree.
    wxMenuBar* m_menuBar = nullptr;
    wxMenu* m_fileMenu = nullptr;
    wxMenu* m_slotMenu = nullptr;
    wxMenu* m_editMenu = nullptr;
    ThumbnailView* m_thumbnail = nullptr;
    wxButton* m_addSlotButton = nullptr;
    wxButton* m_removeSlotButton = nullptr;
    wxButton* m_moveSlotUpButton = nullptr;
    wxButton* m_moveSlotDownButton = nullptr;
    wxNotebook* m_notebook = nullptr;
    wxPanel* m_editPage = nullptr;
    wxButton* m_overwriteButton = nullptr;
    wxButton* m_exportButton = nullptr;
    wxCheckBox* m_allowR15ModeCheckBox = nullptr;
    wxPanel* m_transferPage = nullptr;
    wxButton* m_transferButton = nullptr;
    wxStaticText* m_importFileLabel = nullptr;
    ThumbnailView* m_importThumbnail = nullptr;
    wxButton* m_openImportButton = nullptr;
    GalleryPanel* m_galleryPage = nullptr;

    // The file being edited and the import file: every view shows these.
    CostumeDocument m_document;

    // The views of the document; each keeps only what it shows.
    std::unique_ptr<SlotListView> m_slots;
    std::unique_ptr<SlotListView> m_importSlots;
    std::unique_ptr<ParameterView> m_parameters;
    std::unique_ptr<FileField> m_fileField;
    std::unique_ptr<RecentFilesMenu> m_recentFiles;

    // The handlers, and what they borrow from the window.
    WindowParts m_parts;
    std::unique_ptr<FileFolders> m_folders;
    std::unique_ptr<SlotShow> m_show;
    std::unique_ptr<SlotCommands> m_slotCommands;
    std::unique_ptr<SaveCommands> m_save;
    std::unique_ptr<OpenCommands> m_open;
    std::unique_ptr<PictureCommands> m_pictures;
    std::unique_ptr<CostumeCodeCommands> m_codes;
};
