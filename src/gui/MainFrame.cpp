// MainFrame: construction and layout.

#include "gui/GalleryPanel.h"
#include "gui/MainFrame.h"
#include "gui/CostumeCodeCommands.h"

#include <functional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "gui/DocumentPath.h"
#include "gui/FileField.h"
#include "gui/FileFolders.h"
#include "gui/OpenCommands.h"
#include "gui/ParameterView.h"
#include "gui/PictureCommands.h"
#include "gui/RecentFilesMenu.h"
#include "gui/SaveCommands.h"
#include "gui/SlotCommands.h"
#include "gui/SlotListBox.h"
#include "gui/SlotListView.h"
#include "gui/ThumbnailView.h"

// The order of steps matters: controls and handlers exist before the listener that uses them, the
// Gallery page before the drop targets, and the first file is opened only once everything else is
// in place.
MainFrame::MainFrame(const wxString& title, const wxString& startFile)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE)
{
    // The PNG handler is added only when it is not registered yet, so a second frame does not add
    // it twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Set before any child exists, so every control inherits the larger font.
    SetFont(GetFont().Scale(1.1f));
    BuildInterface();
    // Every view follows the document from here on.
    m_document.Listen([this](const DocumentChange& change) {
        m_slots->Follow(change);
        m_importSlots->Follow(change);
        // Only a Changed change runs AfterMainDocumentChanged; an Opened change adds the file to
        // the recent list only while IsOpen reports the document open, so a load that left nothing
        // open is not remembered.
        if (change.kind == DocumentChange::Kind::Changed)
            AfterMainDocumentChanged();
        // File > Open Recent lists every main file that loaded.
        if (change.kind == DocumentChange::Kind::Opened && m_document.IsOpen())
            m_recentFiles->Remember(DocumentPath(m_document));
    });
    BindEvents();
    // The Gallery is built after the handlers; until then the selectionChanged hook in m_parts
    // finds m_galleryPage null and does nothing.
    BuildGalleryPage();
    // The Gallery takes drops too, so it must be there first.
    InstallDropTargets();
    BindCommands();
    // An empty startFile means no file was named, so the default load runs instead.
    if (startFile.empty())
        m_open->LoadDefault();
    else
        m_open->OpenMain(startFile);
    // What the first screen does not need waits until the event loop runs,
    // after the window has been shown.
    m_recentFiles->StartedUp();
}

// Defined here, where the types held by unique_ptr are complete; the header only declares them.
MainFrame::~MainFrame() = default;

void MainFrame::FitControlsToFont()
{
    // std::function lets each lambda call itself, so it can walk the whole window tree.
    std::function<void(wxWindow*)> invalidate = [&](wxWindow* window) {
        window->InvalidateBestSize();
        for (wxWindow* child : window->GetChildren())
            invalidate(child);
    };
    std::function<void(wxWindow*)> layout = [&](wxWindow* window) {
        // Only windows with a sizer are laid out, but the walk goes on into every child either
        // way.
        if (window->GetSizer())
            window->Layout();
        for (wxWindow* child : window->GetChildren())
            layout(child);
    };
    // Every best size is dropped before any layout, so no sizer lays out a child with a size
    // measured in the old font.
    invalidate(this);
    layout(this);
}

void MainFrame::BuildInterface()
{
    // The status bar must exist before FileField, which is placed on it.
    CreateStatusBar();
    BuildMenus();
    m_fileField = std::make_unique<FileField>(GetStatusBar(), m_document);

    const int border10 = FromDIP(10);
    const int border5 = FromDIP(5);

    auto* mainSizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(mainSizer);

    // Left column: thumbnail, slot list and the slot buttons.
    auto* slotColumnSizer = new wxBoxSizer(wxVERTICAL);
    // The proportions 8 and 10 give the slot column about 8/18 and the notebook about 10/18 of the
    // free width.
    mainSizer->Add(slotColumnSizer, 8, wxEXPAND | wxALL, border10);

    m_thumbnail = new ThumbnailView(this);
    // wxSHAPED keeps the thumbnail's aspect ratio as the column's width changes.
    slotColumnSizer->Add(m_thumbnail, 0, wxSHAPED | wxALIGN_CENTER, 0);

    auto* slotList = new SlotListBox(this, wxID_ANY);
    m_slots = std::make_unique<SlotListView>(slotList, m_document, SlotListView::Which::Main);
    slotColumnSizer->Add(slotList, 1, wxEXPAND | wxTOP | wxBOTTOM, border10);

    auto* addRemoveSizer = new wxBoxSizer(wxHORIZONTAL);
    slotColumnSizer->Add(addRemoveSizer, 0, wxEXPAND | wxBOTTOM, border5);
    m_addSlotButton = new wxButton(this, wxID_ANY, "Add", wxDefaultPosition, wxDefaultSize, 0);
    m_removeSlotButton = new wxButton(this, wxID_ANY, "Remove", wxDefaultPosition, wxDefaultSize, 0);
    addRemoveSizer->Add(m_addSlotButton, 1, wxEXPAND, 0);
    addRemoveSizer->Add(m_removeSlotButton, 1, wxEXPAND, 0);

    auto* moveSlotSizer = new wxBoxSizer(wxHORIZONTAL);
    slotColumnSizer->Add(moveSlotSizer, 0, wxEXPAND, 0);
    m_moveSlotUpButton = new wxButton(this, wxID_ANY, wxString(wxUniChar(0x2191)), wxDefaultPosition,
                                      wxDefaultSize, 0);
    m_moveSlotDownButton = new wxButton(this, wxID_ANY, wxString(wxUniChar(0x2193)), wxDefaultPosition,
                                        wxDefaultSize, 0);
    moveSlotSizer->Add(m_moveSlotUpButton, 1, wxEXPAND, 0);
    moveSlotSizer->Add(m_moveSlotDownButton, 1, wxEXPAND, 0);

    // Right side: the notebook with the Edit and Transfer pages.
    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    mainSizer->Add(m_notebook, 10, wxEXPAND, 0);

    m_editPage = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* editPageSizer = new wxBoxSizer(wxVERTICAL);
    m_editPage->SetSizer(editPageSizer);
    // The Edit page is added selected, so it is the page shown at start.
    m_notebook->AddPage(m_editPage, "  Edit  ", true);

    m_overwriteButton = new wxButton(m_editPage, wxID_ANY, "Overwrite Selected Costume From File",
                                     wxDefaultPosition, wxDefaultSize, 0);
    editPageSizer->Add(m_overwriteButton, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border10);
    m_exportButton = new wxButton(m_editPage, wxID_ANY, "Export Selected Costume", wxDefaultPosition,
                                  wxDefaultSize, 0);
    editPageSizer->Add(m_exportButton, 0, wxEXPAND | wxLEFT | wxRIGHT, border10);
    m_allowR15ModeCheckBox = new wxCheckBox(m_editPage, wxID_ANY, "allowR15Mode", wxDefaultPosition,
                                            wxDefaultSize, 0);
    editPageSizer->Add(m_allowR15ModeCheckBox, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP, border10);
    auto* parameterTree = new wxTreeCtrl(m_editPage, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_ROW_LINES | wxTR_HIDE_ROOT |
                                         wxTR_FULL_ROW_HIGHLIGHT);
    // The spacing is given in DIPs, so the tree's indent grows with the screen's scale.
    parameterTree->SetSpacing(FromDIP(30));
    editPageSizer->Add(parameterTree, 1, wxEXPAND | wxALL, border10);
    auto* valueBox = new wxTextCtrl(m_editPage, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxTE_PROCESS_ENTER);
    editPageSizer->Add(valueBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border10);
    // ParameterView takes the main slot view, so m_slots must already exist here.
    m_parameters = std::make_unique<ParameterView>(parameterTree, valueBox, m_document, *m_slots);

    m_transferPage = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* transferPageSizer = new wxBoxSizer(wxHORIZONTAL);
    m_transferPage->SetSizer(transferPageSizer);
    m_notebook->AddPage(m_transferPage, "  Transfer  ", false);

    auto* transferButtonSizer = new wxBoxSizer(wxVERTICAL);
    // 30 x 30, unless the theme's padding leaves no room for the label there
    // (GTK's does): then as small as the label allows.
    m_transferButton = new wxButton(m_transferPage, wxID_ANY, "<<", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // IncTo raises each side to at least the best size: a best size of 24 x 36 gives 30 x 36.
    wxSize transferSize = FromDIP(wxSize(30, 30));
    transferSize.IncTo(m_transferButton->GetBestSize());
    m_transferButton->SetInitialSize(transferSize);
    m_transferButton->Disable();
    // Equal stretch spacers above and below centre the button vertically in its column.
    transferButtonSizer->AddStretchSpacer(1);
    transferButtonSizer->Add(m_transferButton, 0, wxEXPAND, 0);
    transferButtonSizer->AddStretchSpacer(1);
    transferPageSizer->Add(transferButtonSizer, 0, wxEXPAND | wxALL, border5);

    auto* importColumnSizer = new wxBoxSizer(wxVERTICAL);
    m_importFileLabel = new wxStaticText(m_transferPage, wxID_ANY, "Empty", wxDefaultPosition, wxDefaultSize, 0);
    importColumnSizer->Add(m_importFileLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, border5);
    m_importThumbnail = new ThumbnailView(m_transferPage);
    // The gap below the thumbnail is the button's top border: a shaped item
    // counts its own border into its shape and would come out 203 wide.
    importColumnSizer->Add(m_importThumbnail, 0, wxSHAPED | wxALIGN_CENTER, 0);
    m_openImportButton = new wxButton(m_transferPage, wxID_ANY, "Open costume.sav to import from",
                                      wxDefaultPosition, wxDefaultSize, 0);
    importColumnSizer->Add(m_openImportButton, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP | wxBOTTOM, border5);
    auto* importList = new SlotListBox(m_transferPage, wxID_ANY);
    // The import list is a second SlotListView over the same document, set to its Import side.
    m_importSlots = std::make_unique<SlotListView>(importList, m_document, SlotListView::Which::Import);
    importColumnSizer->Add(importList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border5);
    transferPageSizer->Add(importColumnSizer, 1, wxEXPAND | wxALL, border5);

    // Handlers are built once every control they borrow exists; ClearMain needs m_show, which
    // BuildHandlers has just made.
    BuildHandlers();
    m_show->ClearMain();
}

void MainFrame::BuildHandlers()
{
    // The recent files menu comes first because FileFolders reads its list of files.
    m_recentFiles = std::make_unique<RecentFilesMenu>(this, m_fileMenu,
                                                      [this](const wxString& path) { OpenChosenMainFile(path); });
    // m_parts holds plain pointers to controls and views the frame owns, so every handler built
    // from it must not outlive the frame.
    m_parts.frame = this;
    m_parts.document = &m_document;
    m_parts.slots = m_slots.get();
    m_parts.importSlots = m_importSlots.get();
    m_parts.parameters = m_parameters.get();
    m_parts.thumbnail = m_thumbnail;
    m_parts.importThumbnail = m_importThumbnail;
    m_parts.importFileLabel = m_importFileLabel;
    m_parts.allowR15Mode = m_allowR15ModeCheckBox;
    m_parts.addSlot = m_addSlotButton;
    m_parts.removeSlot = m_removeSlotButton;
    m_parts.moveSlotUp = m_moveSlotUpButton;
    m_parts.moveSlotDown = m_moveSlotDownButton;
    m_parts.overwrite = m_overwriteButton;
    m_parts.exportPicture = m_exportButton;
    m_parts.transfer = m_transferButton;
    m_parts.updateCommands = [this] { UpdateCommands(); };
    // The hook checks m_galleryPage because BuildGalleryPage runs after the handlers are built.
    m_parts.selectionChanged = [this] {
        if (m_galleryPage)
            m_galleryPage->SelectionChanged();
    };
    m_folders = std::make_unique<FileFolders>(m_document, m_recentFiles->Files());
    // The order follows what each handler takes: SlotShow before the commands given it,
    // SaveCommands and FileFolders before OpenCommands.
    m_show = std::make_unique<SlotShow>(m_parts);
    m_slotCommands = std::make_unique<SlotCommands>(m_parts, *m_show);
    m_save = std::make_unique<SaveCommands>(m_parts);
    m_open = std::make_unique<OpenCommands>(m_parts, *m_show, *m_save, *m_folders);
    m_pictures = std::make_unique<PictureCommands>(m_parts, *m_show, *m_folders);
    m_codes = std::make_unique<CostumeCodeCommands>(m_parts, *m_show);
}
