/*
 * Tests of when the main window asks to save unsaved changes, and of what each answer does on
 * close, File > Open and dropped files. They also cover which commands set the changed flag, how
 * dropped save files, pictures and other files are routed or refused, and how a save asked for by
 * the question can fail or be declined. Further tests cover detecting a save file rewritten by
 * another program and the status bar's file field. The fixture writes a two-slot file, first and
 * second, and shows the frame with no changes. Helper functions build the expected dialog boxes
 * that wxTEST_DIALOG answers in the order given.
 */
#include "gui/GuiTestSupport.h"

#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <functional>

#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
#include "core/picture/CostumePicture.h"

using nlohmann::json;

namespace {

// The two records differ only in characterKind, so SavedParameters shows which slot a save kept.
const json kRecord = CostumeRecord({{"characterKind", 1}});
const json kSecondRecord = CostumeRecord({{"characterKind", 2}});
// A failed read is reported through EXPECT_TRUE and yields an empty string, so the test goes on
// and the comparison that follows fails.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    return bytes;
}

// Names costume.sav, the file the fixture opens; after another file is opened the question names
// that file instead.
const wxString kQuestion = "Save changes to costume.sav before closing?";

ExpectBox SaveQuestion(int answer)
{
    return ExpectBox("Unsaved Changes", kQuestion, answer);
}

class UnsavedChangesTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_saveFile = WriteDefaultSave(SaveFileText(InnerDocument({{"first", kRecord}, {"second", kSecondRecord}})));
        MakeFrame();
        m_frame->Show();
        // ASSERTs in SetUp stop the test before its body runs if the file did not load as two
        // unchanged slots.
        ASSERT_EQ(Access().SlotList()->GetCount(), 2u);
        ASSERT_FALSE(Access().HasChanges());
    }

    wxString WriteFile(const std::string& name, const std::string& text)
    {
        // The name is read as UTF-8, and it may hold a subdirectory, as "other/mine.sav" does
        // below.
        return wxString::FromUTF8(m_dir.Write(std::filesystem::u8path(name), text).u8string());
    }

    // Closes the window as its close button would; true when it went away.
    bool CloseWindow()
    {
        // Returns false when the close was vetoed and the window still exists; otherwise clears
        // m_frame, which now points at a destroyed window.
        wxWeakRef<MainFrame> frame(m_frame);
        m_frame->Close();
        PumpEvents(30);
        if (frame)
            return false;
        m_frame = nullptr;
        return true;
    }

    std::filesystem::path m_saveFile;
    // Set by the command test before its cases run; the cases' lambdas read it through this when
    // they execute.
    wxString m_importFile;
};

TEST_F(UnsavedChangesTest, WithoutChangesCloseAndOpenAskNothing)
{
    const wxString other = WriteFile("other.sav", SaveFileText(InnerDocument({{"x", kRecord}})));
    // With no changes, the open proceeds straight to the file dialog answer with no question.
    FileDialogAnswers answers({other});
    Access().Command(wxID_OPEN);
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"x"}));
    EXPECT_TRUE(CloseWindow());
}

TEST_F(UnsavedChangesTest, CloseWithChangesCancelKeepsTheWindowDiscardCloses)
{
    const std::string before = ReadBytes(m_saveFile);
    // Sets the changed flag directly, with no edit to the document.
    m_frame->MarkChanged();

    wxTEST_DIALOG(EXPECT_FALSE(CloseWindow()), SaveQuestion(wxID_CANCEL));
    ASSERT_NE(m_frame, nullptr);
    EXPECT_TRUE(Access().HasChanges());
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"first", "second"}));

    // No discards the changes and closes without writing, so the file's bytes are unchanged.
    wxTEST_DIALOG(EXPECT_TRUE(CloseWindow()), SaveQuestion(wxID_NO));
    EXPECT_EQ(ReadBytes(m_saveFile), before);
}

TEST_F(UnsavedChangesTest, OpenWithChangesCancelKeepsTheDocumentDiscardOpens)
{
    const wxString other = WriteFile("other.sav", SaveFileText(InnerDocument({{"x", kRecord}})));
    m_frame->MarkChanged();
    {
        // Each block has its own answers, so each open gets the other.sav path.
        FileDialogAnswers answers({other});
        wxTEST_DIALOG(Access().Command(wxID_OPEN), SaveQuestion(wxID_CANCEL));
        EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"first", "second"}));
        EXPECT_EQ(Access().FilePath(), wxString::FromUTF8(m_saveFile.u8string()));
        EXPECT_TRUE(Access().HasChanges());
    }
    {
        FileDialogAnswers answers({other});
        wxTEST_DIALOG(Access().Command(wxID_OPEN), SaveQuestion(wxID_NO));
        EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"x"}));
        EXPECT_EQ(Access().FilePath(), other);
        EXPECT_FALSE(Access().HasChanges());
    }
    // The question names the file that holds the changes.
    m_frame->MarkChanged();
    FileDialogAnswers answers({wxString::FromUTF8(m_saveFile.u8string())});
    wxTEST_DIALOG(Access().Command(wxID_OPEN),
                  ExpectBox("Unsaved Changes", "Save changes to other.sav before closing?", wxID_NO));
}

// Selects the value item below a top-level parameter, types and presses Enter.
void EnterValue(const MainFrameTestAccess& ui, const wxString& member, const wxString& text)
{
    wxTreeCtrl* tree = ui.Tree();
    wxTreeItemIdValue cookie;
    // Searches only the root's direct children for the member, then selects that member's first
    // child, the value item.
    wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
    while (item.IsOk() && tree->GetItemText(item) != member)
        item = tree->GetNextChild(tree->GetRootItem(), cookie);
    // ASSERT in a void helper returns from the helper only; the calling case goes on and its
    // changed-flag check reports the result.
    ASSERT_TRUE(item.IsOk()) << member;
    tree->SelectItem(tree->GetFirstChild(item, cookie));
    // ChangeValue sets the text without a text event, and the Enter event is then sent straight to
    // the box, so no real keys are needed.
    ui.ValueText()->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ui.ValueText()->GetId());
    enter.SetEventObject(ui.ValueText());
    enter.SetString(text);
    ui.ValueText()->ProcessWindowEvent(enter);
}

TEST_F(UnsavedChangesTest, EveryCommandThatChangesTheDocumentMarksIt)
{
    struct Case
    {
        const char* what;
        std::function<void(const MainFrameTestAccess&)> act;
        bool changes;
    };
    // Each case pairs an action with whether the changed flag must be set afterwards. A refused
    // value, a move up at the top and an import show that a no-op or a refused edit leaves the
    // document unmarked.
    const Case cases[] = {
        {"showing a slot", [](const MainFrameTestAccess& ui) { ui.SelectSlot(1); }, false},
        {"an edit", [](const MainFrameTestAccess& ui) { ui.SelectSlot(0); EnterValue(ui, "characterKind", "5"); },
         true},
        {"an edit the value box refuses",
         [](const MainFrameTestAccess& ui) { ui.SelectSlot(0); EnterValue(ui, "characterKind", "x"); }, false},
        {"an add", [](const MainFrameTestAccess& ui) { ui.SelectSlot(0); ui.Command(ID_ADD_SLOT); }, true},
        {"a delete", [](const MainFrameTestAccess& ui) { ui.SelectSlot(0); ui.Command(ID_DELETE_SLOT); }, true},
        {"a move down", [](const MainFrameTestAccess& ui) { ui.SelectSlot(0); ui.Command(ID_MOVE_SLOT_DOWN); }, true},
        {"a move up", [](const MainFrameTestAccess& ui) { ui.SelectSlot(1); ui.Command(ID_MOVE_SLOT_UP); }, true},
        {"a move up at the top",
         [](const MainFrameTestAccess& ui) { ui.SelectSlot(0); ui.Command(ID_MOVE_SLOT_UP); }, false},
        {"opening an import file and showing its slot",
         [this](const MainFrameTestAccess& ui) {
             ui.Drop(DropPlace::TransferPage, {m_importFile});
             ui.SelectImportSlot(0);
         },
         false},
        {"a transfer",
         [this](const MainFrameTestAccess& ui) {
             ui.Drop(DropPlace::TransferPage, {m_importFile});
             ui.SelectImportSlot(0);
             ui.Press(ui.Transfer());
         },
         true},
    };
    // Only a slot whose thumbnail shows can be transferred.
    const json shownRecord = CostumeRecord({{"characterKind", 3}}, true,
                                           QuadrantPngBase64(4, 4, {1, 2, 3, 255}, {1, 2, 3, 255},
                                                             {1, 2, 3, 255}, {1, 2, 3, 255}));
    // Written before the loop because the import cases read it only when they run.
    m_importFile = WriteFile("import.sav", SaveFileText(InnerDocument({{"in", shownRecord}})));
    for (const Case& c : cases) {
        const wxString path = wxString::FromUTF8(m_saveFile.u8string());
        // Dropping the save file on the window reopens it, so each case starts from the file with
        // no changes.
        Access().Drop(DropPlace::Window, {path}); // reopen: no changes
        ASSERT_FALSE(Access().HasChanges()) << c.what;
        c.act(Access());
        EXPECT_EQ(Access().HasChanges(), c.changes) << c.what;
        // Reopening asks only when there are changes.
        if (c.changes)
            wxTEST_DIALOG(Access().Drop(DropPlace::Window, {path}), SaveQuestion(wxID_NO));
    }
}

TEST_F(UnsavedChangesTest, DroppedSaveFileOpensLikeFileOpen)
{
    // The second argument of InnerDocument sets the save file version, read back below as 4.
    const wxString other = WriteFile("other.sav", SaveFileText(InnerDocument({{"x", kRecord}}, 4)));
    EXPECT_TRUE(Access().Drop(DropPlace::Window, {other}));
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"x"}));
    EXPECT_EQ(Access().FilePath(), other);
    EXPECT_EQ(Access().Document().saveFileVersion, 4u);
    EXPECT_EQ(Access().Status(), "Costume Save Data Loaded");

    // The same question as File > Open, and the same refusals.
    m_frame->MarkChanged();
    const wxString back = wxString::FromUTF8(m_saveFile.u8string());
    // A save file dropped on the thumbnail opens as the main document too, after the same
    // question; Cancel keeps other.sav open.
    wxTEST_DIALOG(Access().Drop(DropPlace::Thumbnail, {back}),
                  ExpectBox("Unsaved Changes", "Save changes to other.sav before closing?", wxID_CANCEL));
    EXPECT_EQ(Access().FilePath(), other);

    // A file that the loader refuses as not costume data.
    const wxString refused = WriteFile("refused.sav", json{{"keys", {"Costume"}}, {"values", {"{}"}}}.dump());
    m_frame->MarkChanged();
    // No discards the changes, then the refusal box follows; nothing is open afterwards, so Save
    // is disabled.
    wxTEST_DIALOG(Access().Drop(DropPlace::Window, {refused}),
                  ExpectBox("Unsaved Changes", "Save changes to other.sav before closing?", wxID_NO),
                  ExpectBox("Incorrect File", "Not Costume Data"));
    EXPECT_FALSE(Access().SaveEnabled());
}

TEST_F(UnsavedChangesTest, SaveFileDroppedOnTheTransferPageOpensAsTheImportFile)
{
    const wxString import = WriteFile("import.sav", SaveFileText(InnerDocument({{"in", kRecord}, {"out", kRecord}})));
    // Loading an import leaves the main document alone, so no question is asked even with changes
    // pending.
    m_frame->MarkChanged(); // an import never asks about the main document
    EXPECT_TRUE(Access().Drop(DropPlace::TransferPage, {import}));
    EXPECT_EQ(Access().ImportNames(), (std::vector<wxString>{"in", "out"}));
    EXPECT_EQ(Access().ImportLabel()->GetLabel(), "import.sav");
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"first", "second"}));
    EXPECT_EQ(Access().FilePath(), wxString::FromUTF8(m_saveFile.u8string()));
    EXPECT_TRUE(Access().SaveEnabled());

    // The same refusals as "Open costume.sav to import from".
    const wxString refused = WriteFile("refused.sav", json{{"keys", {"Costume"}}, {"values", {"{}"}}}.dump());
    // The refused file clears the import list while the main document stays as it was.
    wxTEST_DIALOG(Access().Drop(DropPlace::TransferPage, {refused}), ExpectBox("Incorrect File", "Not Costume Data"));
    EXPECT_TRUE(Access().ImportNames().empty());
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"first", "second"}));
}

TEST_F(UnsavedChangesTest, DroppedPictureOverwritesTheShownSlotLikeOverwrite)
{
    const std::string base = QuadrantPng(8, 8, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                         {255, 255, 255, 255});
    std::string picture, error;
    // The picture embeds a record with characterKind 9 and hat "tall"; overwriting must put
    // exactly these parameters into the shown slot.
    ASSERT_TRUE(BuildCostumePicture(base, CostumeRecord({{"characterKind", 9}, {"hat", "tall"}}, false), picture,
                                    error))
        << error;
    const wxString picturePath = WriteFile("look.png", picture);
    const wxString brokenPath = WriteFile("broken.png", "not a png");

    // Before any slot is shown there is nothing to overwrite.
    wxTEST_DIALOG(EXPECT_FALSE(Access().Drop(DropPlace::Thumbnail, {picturePath})),
                  ExpectBox("Incorrect File", "Select a slot before dropping a costume picture onto it."));
    EXPECT_EQ(Access().Document().dictionary.at("first"), kRecord);

    Access().SelectSlot(1);
    const json shown = Access().Document().dictionary.at("second");
    // The same checks and messages as the button: a broken file changes nothing.
    wxTEST_DIALOG(EXPECT_TRUE(Access().Drop(DropPlace::Thumbnail, {brokenPath})),
                  ExpectBox("Error", "Decoder Error: ", wxID_OK, false));
    EXPECT_EQ(Access().Document().dictionary.at("second"), shown);
    EXPECT_FALSE(Access().HasChanges());

    EXPECT_TRUE(Access().Drop(DropPlace::Thumbnail, {picturePath}));
    const json& record = Access().Document().dictionary.at("second");
    EXPECT_EQ(record.at("costumeParameter"), json({{"characterKind", 9}, {"hat", "tall"}}));
    // allowR15Mode comes from the embedded record as well, not from the slot it replaced.
    EXPECT_EQ(record.at("allowR15Mode"), false);
    EXPECT_EQ(Access().Document().dictionary.at("first"), kRecord);
    EXPECT_EQ(Access().ShownSlotKey(), "second");
    EXPECT_EQ(Access().Status(), "Successfully imported " + picturePath);
    EXPECT_TRUE(Access().HasChanges());
}

TEST_F(UnsavedChangesTest, OtherDropsAreRefusedWithAShortMessage)
{
    const wxString text = WriteFile("notes.txt", "hello");
    const wxString picture = WriteFile("look.png", QuadrantPng(4, 4, {0, 0, 0, 255}, {0, 0, 0, 255},
                                                               {0, 0, 0, 255}, {0, 0, 0, 255}));
    const wxString save = WriteFile("other.sav", SaveFileText(InnerDocument({{"x", kRecord}})));
    struct Case
    {
        DropPlace place;
        std::vector<wxString> files;
        const char* reason;
    };
    const Case cases[] = {
        {DropPlace::Window, {text}, "Only save files (.sav) and costume pictures (.png) can be dropped here."},
        {DropPlace::TransferPage, {text}, "Only save files (.sav) and costume pictures (.png) can be dropped here."},
        {DropPlace::Window, {picture}, "Drop a costume picture onto the thumbnail of the shown slot."},
        {DropPlace::TransferPage, {picture}, "Drop a costume picture onto the thumbnail of the shown slot."},
        {DropPlace::Window, {save, save}, "Drop one file at a time."},
    };
    for (const Case& c : cases) {
        bool accepted = true;
        // Starts true so the check fails if the drop never ran; each bad drop must return false
        // and show its reason.
        wxTEST_DIALOG(accepted = Access().Drop(c.place, c.files), ExpectBox("Incorrect File", c.reason));
        EXPECT_FALSE(accepted) << c.reason;
        EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"first", "second"})) << c.reason;
        EXPECT_FALSE(Access().HasChanges());
    }
}

// Save as File > Save does it, answering its "Confirm Overwrite" question.
ExpectBox ConfirmOverwrite(const std::filesystem::path& file, int answer)
{
    return ExpectBox("Confirm Overwrite", "Confirm Overwrite :\n" + wxString::FromUTF8(file.u8string()), answer);
}

// Each slot of a saved file with its parameters.
json SavedParameters(const std::filesystem::path& file)
{
    // Decodes the saved file and keeps only each slot's costumeParameter, so expectations ignore
    // the other record fields.
    const CostumeSaveData saved = DecodeCostumeSaveData(json::parse(ReadBytes(file)));
    json slots = json::object();
    for (const auto& [name, record] : saved.dictionary.items())
        slots[name] = record.at("costumeParameter");
    return slots;
}

ExpectBox ChangedOnDisk(const char* name, int answer)
{
    return ExpectBox("File Changed on Disk",
                     wxString::Format("%s was changed by another program since it was opened or saved here.\n"
                                      "Replace it with the editor's version?",
                                      name),
                     answer);
}

TEST_F(UnsavedChangesTest, SaveAnswerSavesAndClosesOnlyWhenTheFileWasWritten)
{
    const std::string before = ReadBytes(m_saveFile);
    Access().SelectSlot(0);
    Access().Command(ID_DELETE_SLOT);
    ASSERT_TRUE(Access().HasChanges());

    // The save's own question answered No: nothing written, the window stays.
    wxTEST_DIALOG(EXPECT_FALSE(CloseWindow()), SaveQuestion(wxID_YES), ConfirmOverwrite(m_saveFile, wxID_NO));
    ASSERT_NE(m_frame, nullptr);
    EXPECT_EQ(ReadBytes(m_saveFile), before);
    EXPECT_TRUE(Access().HasChanges());

    // A save that fails keeps the window too: text that is not UTF-8 cannot
    // be written.
    json& parameters = Access().MutableDocument().dictionary.at("second").at("costumeParameter");
    parameters["bad"] = "\xff";
    wxTEST_DIALOG(EXPECT_FALSE(CloseWindow()), SaveQuestion(wxID_YES), ConfirmOverwrite(m_saveFile, wxID_YES),
                  ExceptionBox("invalid UTF-8"));
    ASSERT_NE(m_frame, nullptr);
    EXPECT_EQ(ReadBytes(m_saveFile), before);
    EXPECT_TRUE(Access().HasChanges());
    // The bad member is removed so the final save can succeed.
    parameters.erase("bad");

    wxTEST_DIALOG(EXPECT_TRUE(CloseWindow()), SaveQuestion(wxID_YES), ConfirmOverwrite(m_saveFile, wxID_YES));
    // Only second was left after deleting first, and the saved file names it Player000, the first
    // position.
    EXPECT_EQ(SavedParameters(m_saveFile), json({{"Player000", {{"characterKind", 2}}}}));
}

TEST_F(UnsavedChangesTest, SaveAnswerBeforeOpeningSavesThenOpens)
{
    const wxString other = WriteFile("other.sav", SaveFileText(InnerDocument({{"x", kRecord}})));
    Access().SelectSlot(1);
    Access().Command(ID_DELETE_SLOT);
    // The path is queued twice, once for each open command.
    FileDialogAnswers answers({other, other});
    // The save's question answered No: the open does not happen.
    wxTEST_DIALOG(Access().Command(wxID_OPEN), SaveQuestion(wxID_YES), ConfirmOverwrite(m_saveFile, wxID_NO));
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"first"}));

    wxTEST_DIALOG(Access().Command(wxID_OPEN), SaveQuestion(wxID_YES), ConfirmOverwrite(m_saveFile, wxID_YES));
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"x"}));
    EXPECT_FALSE(Access().HasChanges());
    // The save before the open wrote the remaining slot, first, as Player000 with characterKind 1.
    EXPECT_EQ(SavedParameters(m_saveFile), json({{"Player000", {{"characterKind", 1}}}}));
}

TEST_F(UnsavedChangesTest, SavingAFileChangedBehindTheEditorsBackAsksFirst)
{
    Access().SelectSlot(0);
    Access().Command(ID_DELETE_SLOT);
    // The game writes the file while the editor has it open.
    const std::string fromGame = SaveFileText(InnerDocument({{"game", kRecord}}, 8));
    // Rewrites costume.sav behind the editor with different content and version 8.
    WriteDefaultSave(fromGame);

    // No: the file and the document stay as they are.
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ChangedOnDisk("costume.sav", wxID_NO));
    EXPECT_EQ(ReadBytes(m_saveFile), fromGame);
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"second"}));
    EXPECT_TRUE(Access().HasChanges());

    // The close question's Save goes through the same check.
    wxTEST_DIALOG(EXPECT_FALSE(CloseWindow()), SaveQuestion(wxID_YES), ChangedOnDisk("costume.sav", wxID_NO));
    ASSERT_NE(m_frame, nullptr);
    EXPECT_EQ(ReadBytes(m_saveFile), fromGame);

    // Yes: the usual question, then the editor's version replaces it.
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ChangedOnDisk("costume.sav", wxID_YES),
                  ConfirmOverwrite(m_saveFile, wxID_YES));
    EXPECT_EQ(SavedParameters(m_saveFile), json({{"Player000", {{"characterKind", 2}}}}));
    EXPECT_FALSE(Access().HasChanges());

    // The editor's own write is known: the next save asks only the usual question.
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ConfirmOverwrite(m_saveFile, wxID_YES));
    EXPECT_TRUE(CloseWindow());
}

TEST_F(UnsavedChangesTest, TheStatusBarNamesTheOpenFileAndMarksUnsavedChanges)
{
    // The status bar field shows the file name as its label and the full path as its tooltip; the
    // window title never changes.
    wxStaticText* field = Access().FileField();
    const wxString path = wxString::FromUTF8(m_saveFile.u8string());
    EXPECT_EQ(field->GetLabelText(), "costume.sav");
    EXPECT_EQ(field->GetToolTipText(), path);
    EXPECT_EQ(m_frame->GetTitle(), kWindowTitle);

    Access().SelectSlot(0);
    Access().Command(ID_DELETE_SLOT);
    // A "* " prefix marks unsaved changes; undoing back to the file's state removes it and redoing
    // adds it again.
    EXPECT_EQ(field->GetLabelText(), "* costume.sav");
    Access().Command(ID_UNDO_STEP);
    EXPECT_EQ(field->GetLabelText(), "costume.sav");
    Access().Command(ID_REDO_STEP);
    EXPECT_EQ(field->GetLabelText(), "* costume.sav");
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ConfirmOverwrite(m_saveFile, wxID_YES));
    // The status line's message and the name each have their field.
    EXPECT_EQ(Access().Status(), "Costume Save Data Successfully Saved");
    EXPECT_EQ(field->GetLabelText(), "costume.sav");
    EXPECT_EQ(m_frame->GetTitle(), kWindowTitle);

    const wxString other = WriteFile("other/mine.sav", SaveFileText(InnerDocument({{"x", kRecord}})));
    {
        FileDialogAnswers answers({other});
        Access().Command(wxID_OPEN);
    }
    // Only the file name shows, not the subdirectory; the full path is in the tooltip.
    EXPECT_EQ(field->GetLabelText(), "mine.sav");
    EXPECT_EQ(field->GetToolTipText(), other);
    // A refused file is not open: nothing to name.
    const wxString broken = WriteFile("broken.sav", json{{"keys", {"costume"}}, {"values", {"[]"}}}.dump());
    {
        FileDialogAnswers answers({broken});
        wxTEST_DIALOG(Access().Command(wxID_OPEN), ExceptionBox());
    }
    EXPECT_EQ(field->GetLabelText(), "");
    EXPECT_EQ(field->GetToolTipText(), "");
    // Placed in its own field of the status bar, on screen.
    wxRect place;
    // Field 1 of the status bar is the file field; the text's top-left corner must lie inside it.
    ASSERT_TRUE(m_frame->GetStatusBar()->GetFieldRect(1, place));
    EXPECT_TRUE(place.Contains(field->GetRect().GetTopLeft())) << field->GetRect().x << " " << place.x;
}

} // namespace
