/*
 * Implements the helpers the window tests share. FileDialogAnswers installs a file dialog handler
 * that hands out queued paths in order and records each request. MainFrameTestAccess drives the
 * frame by sending the same command events its lists, buttons and menus would send, and checks
 * that the lists show the document's order. PumpEvents runs the event loop for a set time; Drop,
 * ClickListRow, Settle and TearDown rely on it so that posted work, layout and deferred deletion
 * happen before they return. FrameTest points the profile variables at a folder of its own,
 * TreeLines walks a tree control, and StatusRecorder captures status messages without stopping
 * them.
 */
#include "gui/GuiTestSupport.h"

#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/stopwatch.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "gui/SlotListKeys.h"

FileDialogAnswers::FileDialogAnswers(std::vector<wxString> answers) : m_answers(std::move(answers))
{
    // The handler captures this object, so the destructor must clear it before the object goes
    // away; answers are taken from the front, in the order they were queued.
    SetFileDialogHandler([this](const FileDialogRequest& request) {
        m_requests.push_back(request);
        // More dialogs than answers fails the test and returns an empty path, which the dialog
        // code treats as a cancel.
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << request.message;
            return wxString();
        }
        const wxString answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    });
}

FileDialogAnswers::~FileDialogAnswers()
{
    // The handler is cleared first so that later dialogs cannot reach a destroyed object; any
    // answers left over mean a dialog the test expected never opened.
    SetFileDialogHandler({});
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " file dialog answers left unused";
}

bool MainFrameTestAccess::SlotCommandsAre(bool enabled) const
{
    // A single control in the other state is enough to return false, so a mix of enabled and
    // disabled controls gives false for both true and false.
    for (wxButton* button : SlotButtons())
        if (button->IsEnabled() != enabled)
            return false;
    for (int id : {ID_MOVE_SLOT_UP, ID_MOVE_SLOT_DOWN, ID_ADD_SLOT, ID_DELETE_SLOT})
        if (frame.m_slotMenu->IsEnabled(id) != enabled)
            return false;
    return true;
}

namespace {
std::vector<wxString> ListTexts(const wxListBox* list)
{
    std::vector<wxString> texts;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        texts.push_back(list->GetString(i));
    return texts;
}

// Selects an entry as a click would, through the list's own event.
void SelectListEntry(wxListBox* list, int index)
{
    list->SetSelection(index);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    event.SetString(list->GetString(index));
    list->ProcessWindowEvent(event);
}
} // namespace

std::vector<wxString> MainFrameTestAccess::SlotNames() const
{
    return ListTexts(SlotList());
}

namespace {
std::vector<std::string> KeysShownBy(const wxListBox* list, const std::vector<std::string>& order)
{
    std::vector<wxString> labels;
    for (const std::string& key : order)
        labels.push_back(SlotLabelText(key));
    // For example, an order of {"a","b"} expects exactly the rows SlotLabelText("a") and
    // SlotLabelText("b"); the check only reports a mismatch, and the order is returned unchanged
    // either way.
    EXPECT_EQ(ListTexts(list), labels) << "the list does not show the document's order";
    return order;
}
} // namespace

std::vector<std::string> MainFrameTestAccess::SlotKeys() const
{
    return KeysShownBy(SlotList(), frame.m_document.Order());
}

std::vector<std::string> MainFrameTestAccess::ImportKeys() const
{
    return KeysShownBy(ImportList(), frame.m_document.ImportOrder());
}

void MainFrameTestAccess::SelectSlot(int index) const
{
    SelectListEntry(SlotList(), index);
}

void MainFrameTestAccess::Command(int menuId) const
{
    // The event goes straight to the frame's handlers, and nothing here checks whether the menu
    // item is enabled.
    wxCommandEvent event(wxEVT_MENU, menuId);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

std::vector<wxString> MainFrameTestAccess::ImportNames() const
{
    return ListTexts(ImportList());
}

void MainFrameTestAccess::SelectImportSlot(int index) const
{
    SelectListEntry(ImportList(), index);
}

void MainFrameTestAccess::Press(wxButton* button) const
{
    // A disabled button receives no event, so the frame keeps its state after the failure is
    // recorded.
    if (!button->IsEnabled()) {
        ADD_FAILURE() << "button \"" << button->GetLabel() << "\" is disabled";
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

wxFileDropTarget* MainFrameTestAccess::DropTarget(DropPlace place) const
{
    // Any other place falls back to the frame window itself.
    wxWindow* window = &frame;
    if (place == DropPlace::TransferPage)
        window = frame.m_transferPage;
    else if (place == DropPlace::Thumbnail)
        window = frame.m_thumbnail;
    // Null when the window has no drop target, or has one that is not a file drop target; Drop
    // reports that case as a failure.
    return dynamic_cast<wxFileDropTarget*>(window->GetDropTarget());
}

bool MainFrameTestAccess::Drop(DropPlace place, const std::vector<wxString>& files) const
{
    wxFileDropTarget* target = DropTarget(place);
    EXPECT_NE(target, nullptr);
    if (!target)
        return false;
    wxArrayString names;
    for (const wxString& file : files)
        names.Add(file);
    // Calls the target's handler directly, as the toolkit would at the end of a drag, then pumps
    // events so that work the drop posted runs before the result is returned.
    const bool accepted = target->OnDropFiles(10, 10, names);
    PumpEvents(30);
    return accepted;
}

void FrameTest::Key(int key, int modifiers)
{
    wxUIActionSimulator simulator;
    // Both the press and the release carry the modifiers; they travel through the X server and
    // arrive later, which is why Settle exists.
    simulator.KeyDown(key, modifiers);
    simulator.KeyUp(key, modifiers);
}

void FrameTest::Settle(const std::function<bool()>& done)
{
    // Polls every 50 ms for up to 3000 ms; a condition that is never met simply ends after 60
    // rounds without failing. The extra 150 ms that follows lets late changes show.
    for (int waited = 0; waited < 3000 && !done(); waited += 50)
        PumpEvents(50);
    PumpEvents(150);
}

void PumpEvents(int milliseconds)
{
    // GTK delivers map, size and draw events only through a running loop.
    wxEventLoopGuarantor activeLoop;
    // The guarantor makes sure a loop is active, so GetActive is not null here.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxStopWatch watch;
    // A do-while, so even 0 ms makes one pass. Each pass drains native events, then wx pending
    // events, then idle handlers, and sleeps 5 ms.
    do {
        while (loop->Pending())
            loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    } while (watch.Time() < milliseconds);
}

bool ClickListRow(wxListBox* list, int index)
{
    // The toolkit measures new rows when it is idle.
    PumpEvents(100);
    // The rows the list reports at each height; click the middle of the wanted one.
    int first = -1, last = -1;
    // Scans every pixel row at x=10. The first and last rows whose hit test gives the index bound
    // the entry; for example, rows 20 to 39 give a click at y=29.
    for (int y = 0; y < list->GetClientSize().y; ++y) {
        if (list->HitTest(wxPoint(10, y)) == index) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    // An entry that is scrolled away or does not exist returns false without moving the pointer.
    if (first < 0)
        return false;
    wxUIActionSimulator simulator;
    simulator.MouseMove(list->ClientToScreen(wxPoint(10, (first + last) / 2)));
    // Far enough from an earlier click that the two do not make a double click.
    PumpEvents(600);
    simulator.MouseClick();
    PumpEvents(150);
    return true;
}

void FrameTest::SetUp()
{
    // ASSERT in SetUp stops the test if a variable cannot be set.
    ASSERT_TRUE(wxSetEnv("USERPROFILE", m_dir.Path().string()));
    // Recent files and the search for a save stay inside the test's folder,
    // away from the real user's settings and games.
    ASSERT_TRUE(wxSetEnv("XDG_CONFIG_HOME", (m_dir.Path() / "config").string()));
    ASSERT_TRUE(wxSetEnv("HOME", (m_dir.Path() / "home").string()));
    // Unset so that the toolkit falls back to the defaults under the new HOME instead of using the
    // folders main set for the whole run.
    wxUnsetEnv("XDG_DATA_HOME");
    wxUnsetEnv("WINEPREFIX");
}

void FrameTest::TearDown()
{
    // Destroy defers deletion to idle time, and the pump lets it happen now. Resetting to null
    // keeps a second TearDown from destroying the frame twice.
    if (m_frame) {
        m_frame->Destroy();
        m_frame = nullptr;
        PumpEvents(20);
    }
    wxUnsetEnv("USERPROFILE");
}

std::filesystem::path FrameTest::WriteDefaultSave(const std::string& text) const
{
    return m_dir.Write("AppData/LocalLow/Brightfen/Thornvale/costume.sav", text);
}

MainFrame* FrameTest::MakeFrame()
{
    m_frame = new MainFrame(kWindowTitle);
    m_frame->SetClientSize(1000, 800);
    m_frame->Centre(wxBOTH);
    return m_frame;
}

namespace {
void AppendLines(wxTreeCtrl* tree, const wxTreeItemId& parent, int depth, std::vector<std::string>& lines)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        // Two blanks per level, so a grandchild of the root is indented by four; the root item
        // itself is never listed.
        lines.push_back(std::string(2 * depth, ' ') + tree->GetItemText(child).utf8_string());
        // Children are added when an item is first expanded; leave it as it was.
        const bool collapsed = tree->ItemHasChildren(child) && !tree->IsExpanded(child);
        // A collapsed parent is expanded so that its children exist, and is collapsed again after
        // the recursion.
        if (collapsed)
            tree->Expand(child);
        AppendLines(tree, child, depth + 1, lines);
        if (collapsed)
            tree->Collapse(child);
    }
}
} // namespace

std::vector<std::string> TreeLines(wxTreeCtrl* tree)
{
    std::vector<std::string> lines;
    const wxTreeItemId root = tree->GetRootItem();
    // An empty tree gives an empty vector.
    if (root.IsOk())
        AppendLines(tree, root, 0, lines);
    return lines;
}

class StatusRecorder::Target : public wxLog
{
public:
    std::vector<wxString> messages;

protected:
    // Only status-level records are kept here; the chain still passes every record on to the
    // previous target.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Status)
            messages.push_back(message);
    }
};

// The chain makes m_target the active log target and keeps the previous one, forwarding each
// message to it so that the status line still updates.
StatusRecorder::StatusRecorder() : m_target(new Target), m_chain(new wxLogChain(m_target))
{
}

StatusRecorder::~StatusRecorder()
{
    delete m_chain; // restores the previous target and deletes ours
}

const std::vector<wxString>& StatusRecorder::Messages() const
{
    return m_target->messages;
}
