/*
 * Checks the window's Open command against a fixture save holding two slots, "first" and "second".
 * Each test queues its dialog answers in FileDialogAnswers before issuing wxID_OPEN, and matches
 * any boxes the command raises, in order, with wxTEST_DIALOG. It then reads back the slot names,
 * file path, Save state, status text and document. Together the tests cover the dialog request
 * itself, a successful replace, cancel, refused files, faults in the inner layer, lack of memory,
 * a reopen, and closing the window.
 */
#include "gui/GuiTestSupport.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/weakref.h>

#include "core/files/FileBytes.h"

using nlohmann::json;

namespace {

// Every slot in these tests holds this one record, so whole dictionaries can be compared against
// it.
const json kRecord = CostumeRecord({{"characterKind", 1}});

class OpenFileTest : public FrameTest
{
protected:
    // The default save is written and the frame made after the base SetUp; the assertion ensures
    // that each test starts from exactly two listed slots.
    void SetUp() override
    {
        FrameTest::SetUp();
        WriteDefaultSave(SaveFileText(InnerDocument({{"first", kRecord}, {"second", kRecord}})));
        MakeFrame();
        ASSERT_EQ(Access().SlotList()->GetCount(), 2u);
    }

    // The name goes through u8path so that non-ASCII names such as "Kostüm.sav" are taken as
    // UTF-8; the path comes back as a wxString ready to be a dialog answer.
    wxString WriteFile(const std::string& name, const std::string& text)
    {
        return wxString::FromUTF8(m_dir.Write(std::filesystem::u8path(name), text).u8string());
    }
};

TEST_F(OpenFileTest, OpenReplacesTheListAndAsksWithTheSaveFileDialog)
{
    // The 4 becomes the loaded document's saveFileVersion, which is checked after the load.
    const wxString other = WriteFile("other.sav", SaveFileText(InnerDocument({{"x", kRecord}}, 4)));
    // Taken before the command, because once other.sav loads FilePath names it instead; the dialog
    // must start in the folder of the file open when it asked.
    const wxString openFolder = wxFileName(Access().FilePath()).GetPath();
    FileDialogAnswers answers({other});
    Access().Command(wxID_OPEN);
    const auto ui = Access();

    ASSERT_EQ(answers.Requests().size(), 1u);
    const FileDialogRequest& asked = answers.Requests()[0];
    EXPECT_EQ(asked.parent, m_frame);
    EXPECT_EQ(asked.message, "Open File | costume.sav");
    // The first filter "*.sav*" also matches names that go on after ".sav", for example
    // "costume.sav.bak".
    EXPECT_EQ(asked.wildcard, "Save Files (*.sav)|*.sav*|All Files (*.*)|*.*");
    EXPECT_EQ(asked.style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Beside the file that is open.
    EXPECT_FALSE(openFolder.empty());
    EXPECT_EQ(asked.defaultDir, openFolder);
    EXPECT_TRUE(asked.defaultFile.empty());

    EXPECT_EQ(ui.SlotNames(), (std::vector<wxString>{"x"}));
    EXPECT_EQ(ui.FilePath(), other);
    EXPECT_EQ(ui.Document().saveFileVersion, 4u);
    EXPECT_TRUE(ui.SaveEnabled());
    // Overwrite needs a shown slot to write to.
    EXPECT_FALSE(ui.Overwrite()->IsEnabled());
    EXPECT_EQ(ui.Status(), "Costume Save Data Loaded");
}

TEST_F(OpenFileTest, CancelledOpenChangesNothing)
{
    const wxString before = Access().FilePath();
    // An empty answer makes the dialog come back with no file, as a cancel does.
    FileDialogAnswers answers({wxString()});
    Access().Command(wxID_OPEN);
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"first", "second"}));
    EXPECT_EQ(Access().FilePath(), before);
    EXPECT_TRUE(Access().SaveEnabled());
}

TEST_F(OpenFileTest, RefusedOpenDisablesSaveAndKeepsTheDocument)
{
    struct Case
    {
        const char* name;
        std::string text;
        ExpectBox box;
    };
    // "Costume" differs from the accepted key only in case and draws "Not Costume Data"; a second
    // key draws "Incorrect Data Format".
    const Case cases[] = {
        {"not costume data", json{{"keys", {"Costume"}}, {"values", {"{}"}}}.dump(),
         ExpectBox("Incorrect File", "Not Costume Data")},
        {"two keys", json{{"keys", {"costume", "x"}}, {"values", {"{}"}}}.dump(),
         ExpectBox("Incorrect File", "Incorrect Data Format")},
    };
    // Both cases run on the same window one after the other. The dictionary still has 2 entries
    // after each, so the refused file never replaced the document, even though the list is emptied
    // and FilePath points at it.
    for (const Case& c : cases) {
        const wxString refused = WriteFile(std::string(c.name) + ".sav", c.text);
        FileDialogAnswers answers({refused});
        wxTEST_DIALOG(Access().Command(wxID_OPEN), c.box);
        const auto ui = Access();
        EXPECT_FALSE(ui.SaveEnabled()) << c.name;
        EXPECT_TRUE(ui.SlotList()->IsEmpty()) << c.name;
        EXPECT_FALSE(ui.Overwrite()->IsEnabled()) << c.name;
        EXPECT_EQ(ui.FilePath(), refused) << c.name;
        EXPECT_EQ(ui.Document().dictionary.size(), 2u) << c.name;
        EXPECT_EQ(ui.Status(), "Failed To Parse Data") << c.name;
    }

    // A file that is not JSON at all: the parser's text first, then the refusal.
    const wxString garbage = WriteFile("garbage.sav", "\x89PNG not json");
    FileDialogAnswers answers({garbage});
    // Two boxes in this order: one carrying the parser's own error text, then the same refusal as
    // a badly shaped file.
    wxTEST_DIALOG(Access().Command(wxID_OPEN), ExceptionBox("parse error"),
                  ExpectBox("Incorrect File", "Incorrect Data Format"));
    EXPECT_FALSE(Access().SaveEnabled());
}

TEST_F(OpenFileTest, FaultInTheInnerLayerKeepsTheDocumentWholeAndSaveDisabled)
{
    const std::pair<const char*, std::string> cases[] = {
        {"values[0] a number", json{{"keys", {"costume"}}, {"values", {5}}}.dump()},
        {"inner not JSON", json{{"keys", {"costume"}}, {"values", {"{\"dictionary\":{"}}}.dump()},
        {"inner not an object", json{{"keys", {"costume"}}, {"values", {"[]"}}}.dump()},
        {"version a string", SaveFileText(InnerDocument({{"x", kRecord}}, "one"))},
    };
    for (const auto& [name, text] : cases) {
        FileDialogAnswers answers({WriteFile("broken.sav", text)});
        // A fresh recorder each time, so back() is the last message of this open alone.
        StatusRecorder status;
        wxTEST_DIALOG(Access().Command(wxID_OPEN), ExceptionBox());
        const auto ui = Access();
        EXPECT_FALSE(ui.SaveEnabled()) << name;
        EXPECT_TRUE(ui.SlotList()->IsEmpty()) << name;
        // The whole fixture dictionary is unchanged, so nothing from the broken file was merged
        // in.
        EXPECT_EQ(ui.Document().dictionary, json({{"first", kRecord}, {"second", kRecord}})) << name;
        EXPECT_EQ(status.Messages().back(), "Failed To Load Costume Save Data") << name;
    }
}

TEST_F(OpenFileTest, LackOfMemoryIsNamedWithoutCallingTheFileBrokenAndTheWindowStaysUsable)
{
    // A valid file of 48 MB, most of it one string: reading it fits, the
    // parse does not.
    const std::size_t MiB = 1024 * 1024;
    const wxString big = WriteFile(
        "big.sav", SaveFileText(InnerDocument({{"x", CostumeRecord({{"characterKind", 1}, {"blob", std::string(48 * MiB, 'a')}})}})));
    // Measured before the limit is set; the box quotes this size through ReadableSize.
    const std::string size = ReadableSize(std::filesystem::file_size(std::filesystem::u8path(big.utf8_string())));
    {
        // The limit lasts only for this block; where the platform cannot set one, the test is
        // skipped rather than failed.
        AddressSpaceHeadroom limit(96 * MiB);
        if (!limit.Active())
            GTEST_SKIP() << "no limit on the address space can be set here";
        FileDialogAnswers answers({big});
        StatusRecorder status;
        wxTEST_DIALOG(Access().Command(wxID_OPEN),
                      ExpectBox("Not Enough Memory", "There is not enough memory to open the file (" + size + ")."));
        EXPECT_EQ(status.Messages().back(), "Not Enough Memory To Open File");
    }
    // Out of the block, with the limit lifted: the window is empty with Save off, yet it still
    // takes commands.
    EXPECT_FALSE(Access().SaveEnabled());
    EXPECT_TRUE(Access().SlotList()->IsEmpty());

    // With the memory back, the same file opens.
    FileDialogAnswers answers({big});
    Access().Command(wxID_OPEN);
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"x"}));
    EXPECT_TRUE(Access().SaveEnabled());
}

TEST_F(OpenFileTest, OpeningAgainRestartsTheSlotCounterAndEnablesSave)
{
    // The two answers are used by the two Open commands in order.
    FileDialogAnswers answers({WriteFile("no slots.sav", SaveFileText(InnerDocument(nullptr))),
                               WriteFile("Kostüm.sav", SaveFileText(InnerDocument({{"é", kRecord}})))});
    Access().Command(wxID_OPEN);
    EXPECT_TRUE(Access().SlotList()->IsEmpty());
    EXPECT_TRUE(Access().SaveEnabled());
    EXPECT_FALSE(Access().Overwrite()->IsEnabled());
    // A file with no dictionary loads as zero slots with Save on, and the slot counter starts
    // again from 0.
    EXPECT_EQ(Access().SlotCounter(), 0u);

    Access().Command(wxID_OPEN); // a non-ASCII path loads like any other
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{wxString::FromUTF8("é")}));
}

TEST_F(OpenFileTest, ClosingTheWindowDestroysItWithoutAQuestion)
{
    // A weak reference becomes null once the frame is destroyed, which is how the destruction is
    // observed.
    wxWeakRef<MainFrame> frame(m_frame);
    m_frame->Show();
    EXPECT_TRUE(m_frame->Close());
    PumpEvents(50);
    EXPECT_FALSE(frame);
    // The fixture's pointer would otherwise name a destroyed window.
    m_frame = nullptr;
}

} // namespace
