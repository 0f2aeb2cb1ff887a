/*
 * Drives the editor's Save command against a real default save file and checks what lands on disk,
 * the .bak copy beside it, the status messages and the window's state afterwards. Each test calls
 * Start to write a file and build the frame. It then issues wxID_SAVE under wxTEST_DIALOG with the
 * boxes it expects, in order, and an unexpected box fails the test. ConfirmOverwrite and Backup
 * build the expected question text and copy path from m_path, so they only make sense after Start.
 * The cases cover No, a read-only file, successful writes, a missing file, an empty dictionary,
 * filesystem failures and text that is not UTF-8.
 */
#include "gui/GuiTestSupport.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "core/savefile/SaveFile.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The hat value holds a space, which the Yes test looks for in the raw text of the written file.
const json kRecordB = CostumeRecord({{"characterKind", 2}, {"hat", "Red Hat"}});
// A non-ASCII key and value, so every save here carries valid UTF-8 text beyond ASCII; the
// invalid-byte test further down is the contrast.
const json kRecordA = CostumeRecord({{"characterKind", 1}, {"名前", "ü"}}, false);

// The dictionary and version a written file holds.
json WrittenInner(const fs::path& path)
{
    // The file is an outer JSON object whose "values" array holds, as its first element, a string
    // that is itself JSON; parsing that string yields the object with "dictionary" and
    // "saveFileVersion".
    const json outer = json::parse(ReadAll(path));
    return json::parse(outer.at("values").at(0).get<std::string>());
}


class SaveTest : public FrameTest
{
protected:
    // The version defaults to 7, which is the saveFileVersion the exact-line test expects back;
    // m_original keeps the loaded bytes so refused or failed saves can be shown to leave the file
    // untouched.
    void Start(const json& dictionary, const json& version = 7)
    {
        m_path = WriteDefaultSave(SaveFileText(InnerDocument(dictionary, version)));
        m_original = ReadAll(m_path);
        MakeFrame();
    }
    ExpectBox ConfirmOverwrite(int answer) const
    {
        return ExpectBox("Confirm Overwrite", "Confirm Overwrite :\n" + wxString::FromUTF8(m_path.string()), answer);
    }
    // The copy is the target's full name with ".bak" appended, e.g. costume.sav becomes
    // costume.sav.bak, the name the failure case below expects in its box.
    fs::path Backup() const { return fs::path(m_path.string() + ".bak"); }

    fs::path m_path;
    std::string m_original;
};

// No stops the save at the question: same bytes, no copy, no status message, and BackupMade stays
// false.
TEST_F(SaveTest, AnsweringNoWritesNothing)
{
    Start({{"a", kRecordA}});
    StatusRecorder status;
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ConfirmOverwrite(wxID_NO));
    EXPECT_EQ(ReadAll(m_path), m_original);
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_TRUE(status.Messages().empty());
    EXPECT_FALSE(Access().BackupMade());
}

TEST_F(SaveTest, ReadOnlyFileIsRefusedWithoutAQuestion)
{
    Start({{"a", kRecordA}});
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Permissions do not stop root; the immutable flag does.
    const bool immutable = ::access(m_path.c_str(), W_OK) == 0 && SetImmutable(m_path, true);
    // Checked again after trying the flag: if this user can still write, the refusal cannot be
    // staged, so the flag is cleared before skipping.
    if (::access(m_path.c_str(), W_OK) == 0) {
        SetImmutable(m_path, false);
        GTEST_SKIP() << "cannot make a file read-only for this user here";
    }
    StatusRecorder status;
    // The refusal box comes with no Confirm Overwrite before it, so writability is checked before
    // the question is asked.
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ExpectBox("Unable to Save", "Access Denied"));
    // An immutable file cannot be removed, so the flag is lifted as soon as the save has been
    // tried.
    if (immutable)
        SetImmutable(m_path, false);
    EXPECT_EQ(ReadAll(m_path), m_original);
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_TRUE(status.Messages().empty());
}

TEST_F(SaveTest, AnsweringYesWritesTheListOrderAndKeepsTheOldFileBeside)
{
    // Version 3.9 is read back as 3 after the save, so a real version is written as an integer.
    Start({{"a", kRecordA}, {"b", kRecordB}}, 3.9);
    const auto ui = Access();
    ui.SelectSlot(0);
    ui.Command(ID_ADD_SLOT);   // a, NewSlot001, b
    ui.Command(ID_MOVE_SLOT_UP); // NewSlot001, a, b
    ui.SelectSlot(2);
    ui.Command(ID_MOVE_SLOT_UP); // NewSlot001, b, a
    const json documentBefore = ui.Document().dictionary;
    const std::vector<wxString> listBefore = ui.SlotNames();

    StatusRecorder status;
    wxTEST_DIALOG(ui.Command(wxID_SAVE), ConfirmOverwrite(wxID_YES));
    // Slots are renamed Player000, Player001, ... in list order, not key order: NewSlot001 becomes
    // Player000, b becomes Player001 and a becomes Player002.
    const json inner = WrittenInner(m_path);
    EXPECT_EQ(inner.at("saveFileVersion"), 3);
    EXPECT_EQ(inner.at("dictionary"), json({{"Player000", documentBefore.at("NewSlot001")},
                                            {"Player001", documentBefore.at("b")},
                                            {"Player002", documentBefore.at("a")}}));
    EXPECT_NE(ReadAll(m_path).find("Red Hat"), std::string::npos) << "spaces are kept";
    EXPECT_EQ(ReadAll(m_path).back(), '}') << "no trailing newline";
    // The copy holds the file exactly as Start wrote it, before this session's first save replaced
    // it.
    EXPECT_EQ(ReadAll(Backup()), m_original);
    EXPECT_EQ(status.Messages(),
              (std::vector<wxString>{"Saving Costume Save Data", "Costume Save Data Successfully Saved"}));
    EXPECT_TRUE(ui.BackupMade());

    // Saving changes neither document nor list nor commands.
    EXPECT_EQ(ui.Document().dictionary, documentBefore);
    EXPECT_EQ(ui.SlotNames(), listBefore);
    // After the moves the selection sat on b at index 1, and saving leaves it there.
    EXPECT_EQ(ui.SlotList()->GetSelection(), 1);
    EXPECT_TRUE(ui.SaveEnabled());
    EXPECT_TRUE(ui.SlotCommandsAre(true));

    // The second save writes the same file again and leaves the copy alone.
    const std::string first = ReadAll(m_path);
    // The second save writes identical bytes, and the copy is not refreshed: one copy per session.
    wxTEST_DIALOG(ui.Command(wxID_SAVE), ConfirmOverwrite(wxID_YES));
    EXPECT_EQ(ReadAll(m_path), first);
    EXPECT_EQ(ReadAll(Backup()), m_original);

    // Opening the file again starts a new session with a new copy.
    FileDialogAnswers answers({wxString::FromUTF8(m_path.string())});
    // FileDialogAnswers answers the open dialog with the same path; reopening clears BackupMade
    // and lists the renamed slots, so the next save copies the first save's bytes.
    ui.Command(wxID_OPEN);
    EXPECT_FALSE(ui.BackupMade());
    EXPECT_EQ(ui.SlotNames(), (std::vector<wxString>{"Player000", "Player001", "Player002"}));
    wxTEST_DIALOG(ui.Command(wxID_SAVE), ConfirmOverwrite(wxID_YES));
    EXPECT_EQ(ReadAll(Backup()), first);
}

// Add after "old", then delete "old", leaves only the new slot. The expected bytes show compact
// JSON with no spaces, the inner document stored as an escaped string, the defaults a shown new
// slot gets, and the key renamed to Player000.
TEST_F(SaveTest, OneAddedSlotIsWrittenAsTheExactLine)
{
    Start({{"old", kRecordA}});
    const auto ui = Access();
    ui.SelectSlot(0);
    ui.Command(ID_ADD_SLOT);
    ui.SelectSlot(0);
    ui.Command(ID_DELETE_SLOT);
    ASSERT_EQ(ui.ShownSlotKey(), "NewSlot001");
    wxTEST_DIALOG(ui.Command(wxID_SAVE), ConfirmOverwrite(wxID_YES));
    EXPECT_EQ(ReadAll(m_path),
              R"({"keys":["costume"],"values":["{\"dictionary\":{\"Player000\":{\"allowR15Mode\":true,)"
              R"(\"base64ThumbnailImage\":null,\"costumeParameter\":{\"characterKind\":0}}},)"
              R"(\"saveFileVersion\":7}"]})");
}

TEST_F(SaveTest, NoFileAtThePathIsWrittenWithoutAQuestionOrCopy)
{
    Start({{"a", kRecordA}});
    // The file is removed after loading, so the save finds nothing at the path: it writes without
    // the question and makes no copy.
    fs::remove(m_path);
    StatusRecorder status;
    Access().Command(wxID_SAVE); // an unexpected question would fail the test
    EXPECT_EQ(WrittenInner(m_path).at("dictionary"), json({{"Player000", kRecordA}}));
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_EQ(status.Messages().back(), "Costume Save Data Successfully Saved");

    // The file written now is not one from before the session: no copy of it either.
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ConfirmOverwrite(wxID_YES));
    EXPECT_FALSE(fs::exists(Backup()));
}

TEST_F(SaveTest, SavingAfterDeletingEverySlotWritesNull)
{
    Start({{"a", kRecordA}, {"b", kRecordB}});
    const auto ui = Access();
    ui.SelectSlot(0);
    // Deleting at index 0 twice empties the list, because the next slot moves into index 0 and
    // stays selected.
    ui.Command(ID_DELETE_SLOT);
    ui.Command(ID_DELETE_SLOT);
    ASSERT_TRUE(ui.SlotList()->IsEmpty());
    wxTEST_DIALOG(ui.Command(wxID_SAVE), ConfirmOverwrite(wxID_YES));
    // An empty dictionary is written as null, not as an empty object; reopening it gives an empty
    // list with Save still enabled.
    EXPECT_TRUE(WrittenInner(m_path).at("dictionary").is_null());

    FileDialogAnswers answers({wxString::FromUTF8(m_path.string())});
    ui.Command(wxID_OPEN);
    EXPECT_TRUE(ui.SlotList()->IsEmpty());
    EXPECT_TRUE(ui.SaveEnabled());
}

TEST_F(SaveTest, FailuresShowTheSystemsReasonAndLeaveTheFile)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> arrange;
        ExpectBox box;
    };
    const Case cases[] = {
        {"folder gone", [](const fs::path& target) { fs::remove_all(target.parent_path()); },
         ExpectBox("Unable to Save", "No such file or directory", wxID_OK, false)},
        {"a folder at the path", [](const fs::path& target) {
             fs::remove(target);
             fs::create_directory(target);
         },
         ExpectBox("Unable to Save", "Not a regular file", wxID_OK, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh frame: the previous one is destroyed and events are pumped so
        // it is gone before Start writes a new file.
        if (m_frame) {
            m_frame->Destroy();
            PumpEvents(10);
        }
        Start({{"a", kRecordA}});
        // Both arrangements fail before Confirm Overwrite, so each expects only the error box,
        // with the system's reason in its text.
        c.arrange(m_path);
        StatusRecorder status;
        wxTEST_DIALOG(Access().Command(wxID_SAVE), c.box);
        EXPECT_EQ(status.Messages(), (std::vector<wxString>{"Saving Costume Save Data"}));
        EXPECT_FALSE(Access().BackupMade());
        fs::remove_all(m_path.parent_path());
    }

    // The safety copy cannot be made: the save stops before the target.
    Start({{"a", kRecordA}});
    // A directory named costume.sav.bak makes the copy fail after Yes, and the target keeps its
    // original bytes.
    fs::create_directory(Backup());
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ConfirmOverwrite(wxID_YES),
                  ExpectBox("Unable to Save", "costume.sav.bak", wxID_OK, false));
    EXPECT_EQ(ReadAll(m_path), m_original);
}

TEST_F(SaveTest, TextThatIsNotUtf8IsReportedAndNothingWritten)
{
    Start({{"a", kRecordA}});
    // A lone invalid byte inside a string makes nlohmann::json's dump throw when it serializes the
    // document; that happens after Yes, before any copy or write.
    Access().MutableDocument().dictionary["a"]["costumeParameter"]["name"] = std::string("bad \xFF byte");
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ConfirmOverwrite(wxID_YES), ExceptionBox("UTF-8"));
    EXPECT_EQ(ReadAll(m_path), m_original);
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_FALSE(Access().BackupMade());
}

} // namespace
