#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/filehistory.h>
#include <wx/frame.h>

#include "core/document/CostumeDocument.h"
#include "core/editing/DroppedFiles.h"
#include "core/editing/ValueKind.h"
#include "gui/CommandTable.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxListBox;
class wxMenu;
class wxMenuBar;
class wxNotebook;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;
class wxKeyEvent;
class GalleryPanel;
class FileField;
class ParameterView;
class SlotListView;
class ThumbnailView;

// Menu ids that are not the library's stock ids.
enum
{
    ID_MOVE_SLOT_UP = 1000,
    ID_MOVE_SLOT_DOWN = 1001,
    ID_ADD_SLOT = 1010,
    ID_DELETE_SLOT = 1011,
    ID_ADD_FROM_PICTURES = 1012,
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

// The one window. Its methods translate between the controls and the core and
// show messages; the work on save data lives in the wx-free core.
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

    // View-state operations (MainFrameViewState.cpp).
    void ClearCostumeView();
    void EnableSlotCommands(bool enable);
    void ClearImportPreview();

    // Slot commands (MainFrameSlots.cpp).
    void MoveSlot(int step);

    // Showing a slot (MainFrameView.cpp). A slot that cannot be shown is
    // reported in a box, or, while the Gallery is browsed, in the status line
    // so that moving on is never interrupted.
    enum class SlotProblems
    {
        InBox,
        InStatusLine
    };
    void LoadMainCostume(SlotProblems problems = SlotProblems::InBox);
    void ReportSlotProblemInStatusLine(std::exception_ptr error);
    void ReportSlotProblemInStatusLine(const std::string& why);

    // The import view (MainFrameTransfer.cpp).
    void LoadToImportCostume();

    // A change that is not in the edit history: no state the document holds
    // matches the file any more.
    void MarkChanged() { m_document.ForgetSaved(); }
    // Every change to the main document, a command's or an undo's, ends here
    // (MainFrameUndo.cpp): the Edit menu names what it can take back, the
    // file field and the Gallery follow.
    void AfterMainDocumentChanged();

    // The Gallery page (gui/MainFrameGallery.cpp). Every change of the main
    // document or of its list reaches it through here (MarkChanged and the
    // main load call it); the page catches up once the handler is done.
    void RefreshGallery();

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

    void BuildInterface();
    void BindEvents();

    // The command table (gui/CommandTable.cpp): the menus, the buttons'
    // tooltips, the keys and the enabling are made from it.
    static const std::vector<Command>& Commands();
    void BuildMenus();
    void BindCommands();
    // Every command's enabling and changing label, brought up to date.
    void UpdateCommands();
    void OnCommandKey(wxKeyEvent& event);
    // What the table asks (gui/MainFrameCommandState.cpp).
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

    void LoadDefaultCostumeFile();
    // True when the file was loaded.
    bool OpenMainFile(const wxString& path);
    // Without USERPROFILE: opens the newest save found in Steam's and Wine's
    // folders that loads, and says in the status line which one it was, which
    // newer one could not be read, or that there is none (MainFrameFindSave.cpp).
    void OpenFoundSaveFile();

    // Recent files (MainFrameRecent.cpp): File > Open Recent, kept in the
    // settings file.
    void BuildRecentFilesMenu();
    void RememberRecentFile(const wxString& path);
    void StoreRecentFiles();
    // While the window is being built, StoreRecentFiles only marks the list
    // as unsaved: the settings file is written (and flushed) once the event
    // loop runs, after the first screen is up, or when the window goes first.
    void StoreDeferredRecentFiles();
    bool m_startingUp = true;
    bool m_recentFilesUnsaved = false;
    void OnOpenRecentFile(wxCommandEvent& event);

    // Where the file dialogs start (MainFrameFolders.cpp): the folder of the
    // current save, or of the last picture used.
    wxString StartFolderForSaves() const;
    wxString StartFolderForPictures() const;
    void RememberPictureFolder(const wxString& path);

    // File > Quit and Help > About (MainFrameHelp.cpp).
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

    void OnClose(wxCloseEvent& event);

    // Unsaved changes (MainFrameSave.cpp).
    // Asks whether to save them before they are dropped: true to go on
    // (saved or discarded, or nothing to ask), false to keep the document.
    bool AskToSaveChanges();
    // Save found the file changed by another program since it was read or
    // written: asks whether to replace it anyway (true for Yes).
    bool ConfirmReplacingChangedFile();
    // Opening a main file that the user chose (dialog or drop).
    void OpenChosenMainFile(const wxString& path);
    // Overwriting the shown slot from a picture the user chose (dialog or
    // drop; MainFrameOverwrite.cpp).
    void OverwriteShownSlotFromFile(const wxString& path);
    // Opening an import file the user chose (dialog or drop;
    // MainFrameTransfer.cpp).
    void OpenImportFile(const wxString& path);
    void InstallDropTargets();
    void ApplyDrop(const DropDecision& decision);
    void OnOpenFile(wxCommandEvent& event);
    void OnCostumeSlotSelected(wxCommandEvent& event);

    // Saving (MainFrameSave.cpp).
    void OnSaveFile(wxCommandEvent& event);

    // Slot commands (MainFrameSlots.cpp).
    void OnAddSlot(wxCommandEvent& event);
    void OnDeleteSlot(wxCommandEvent& event);
    void OnMoveSlotUp(wxCommandEvent& event);
    void OnMoveSlotDown(wxCommandEvent& event);
    // After the last slot went: nothing is shown, Add stays usable.
    void ShowNoSlot();
    // Several selected slots (MainFrameSlots.cpp).
    void DeleteSlots(const std::vector<std::size_t>& rows);
    void MoveSlots(const std::vector<std::size_t>& rows, int step);
    // Selects the rows (the current one among them) after an operation on
    // several slots; the Gallery follows.
    void SelectSlotRows(const std::vector<std::size_t>& rows, std::size_t current);
    // Value editing and Overwrite act on one slot: with several selected
    // they are shut.
    bool OneSlotSelected() const;
    void FollowSlotSelectionCount();

    // Add from Pictures (MainFrameAddPictures.cpp).
    void OnAddFromPictures(wxCommandEvent& event);
    void AddSlotsFromPictures(const std::vector<std::filesystem::path>& pictures);

    // Undo and Redo (MainFrameUndo.cpp).
    // The main document's path as the window shows it.
    wxString DocumentPath() const;
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void StepThroughHistory(bool redo);

    // The import view (MainFrameTransfer.cpp).
    void OnOpenImportFile(wxCommandEvent& event);
    void OnImportSlotSelected(wxCommandEvent& event);
    void OnTransferSlot(wxCommandEvent& event);
    // "<<" with several import entries selected: all of them, in order.
    void TransferSlots(const std::vector<std::size_t>& importRows);
    // After a step put an import entry back at `row` or took it out: the
    // list selects and shows that entry, or the one that took its place.
    void FollowImportList(std::size_t row);

    // The Gallery page (MainFrameGallery.cpp).
    void BuildGalleryPage();
    // Selects the slot at the list row and shows it as choosing it in the
    // list does; then, if asked, opens the Edit page.
    void ShowSlotFromGallery(int row, bool openEditPage, SlotProblems problems);
    // Opens the Gallery with its filter field focused.
    void OnFindInGallery(wxCommandEvent& event);

    // Costume pictures (MainFrameExport.cpp, MainFrameOverwrite.cpp).
    void OnButtonExportCostume(wxCommandEvent& event);
    void OnButtonImportCostume(wxCommandEvent& event);
    // Export with several slots selected: a picture of each, into a folder.
    void ExportSlots(const std::vector<std::size_t>& rows);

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

    // File > Open Recent: the files, the submenu and its item in the File menu.
    wxFileHistory m_recentFiles{9};
    wxMenu* m_recentMenu = nullptr;
    wxMenuItem* m_openRecentItem = nullptr;
    // The folder of the last picture exported or read.
    wxString m_lastPictureFolder;
};
