// Escape and the close button on every question whose Yes writes or
// discards: real keys and real close requests through the X server, with the
// toolkit's own boxes on screen. Both must keep everything as it is.

#include "gui/GuiTestSupport.h"

#include <wx/weakref.h>

#include <fstream>

#include "RealBoxAnswer.h"
#include "core/savefile/SaveFile.h"
#include "gui/RecentFiles.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const json kRecord = CostumeRecord({{"characterKind", 1}});

// Each way of reaching a question whose Yes would write the file or drop the unsaved document.
enum class Trigger
{
    Save,               // "Confirm Overwrite"
    SaveChangedOnDisk,  // "File Changed on Disk"
    CloseButton,        // the unsaved-changes question, for each way to leave the document
    Quit,
    Open,
    OpenRecent,
    Drop,
};

struct Case
{
    Trigger trigger;
    const char* caption;
    BoxExit exit;
};

// Lets gtest print a case by caption, trigger number and exit when a parameter fails.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.caption << " " << static_cast<int>(c.trigger) << " " << BoxExitName(c.exit);
}

class QuestionKeysTest : public FrameTest, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_saveFile = WriteDefaultSave(SaveFileText(InnerDocument({{"first", kRecord}})));
        m_other = m_dir.Write("other/costume.sav", SaveFileText(InnerDocument({{"other", kRecord}})));
        const fs::path settings = SettingsFilePath();
        fs::create_directories(settings.parent_path());
        // The settings list other/costume.sav as recent file 1, so wxID_FILE1 opens it for the
        // OpenRecent case.
        std::ofstream(settings) << "[RecentFiles]\nfile1=" << m_other.string() << "\n";
        MakeFrame();
        m_frame->Show();
        m_frame->Raise();
        PumpEvents(300);
        Access().SelectSlot(0);
        // Adding a slot leaves unsaved changes, so every way of leaving the document asks "Unsaved
        // Changes"; m_names keeps the list to compare with afterwards.
        Access().Command(ID_ADD_SLOT);
        ASSERT_TRUE(Access().HasChanges());
        m_names = Access().SlotNames();
    }

    fs::path m_saveFile, m_other;
    std::vector<wxString> m_names;
};

TEST_P(QuestionKeysTest, LeavesEverythingAsItWas)
{
    const Case& c = GetParam();
    std::string onDisk = ReadAll(m_saveFile);
    // Rewriting the file makes Save meet "File Changed on Disk" instead of "Confirm Overwrite";
    // onDisk takes the new text so the final check expects the game's version.
    if (c.trigger == Trigger::SaveChangedOnDisk) {
        // The game wrote the file while the editor had it open.
        onDisk = SaveFileText(InnerDocument({{"game", kRecord}}, 8));
        WriteDefaultSave(onDisk);
    }
    wxWeakRef<MainFrame> frame(m_frame);
    StatusRecorder status;
    {
        // The answerer's destructor stops and joins its thread at the end of this block, before
        // anything is checked.
        RealBoxAnswer box(c.caption, c.exit);
        switch (c.trigger) {
        case Trigger::Save:
        case Trigger::SaveChangedOnDisk:
            Access().Command(wxID_SAVE);
            break;
        case Trigger::CloseButton:
            EXPECT_TRUE(RequestWindowClose(kWindowTitle));
            break;
        case Trigger::Quit:
            Access().Command(wxID_EXIT);
            break;
        case Trigger::Open: {
            FileDialogAnswers answers({wxString::FromUTF8(m_other.u8string())});
            Access().Command(wxID_OPEN);
            break;
        }
        case Trigger::OpenRecent:
            Access().Command(wxID_FILE1);
            break;
        case Trigger::Drop:
            Access().Drop(DropPlace::Window, {wxString::FromUTF8(m_other.u8string())});
            break;
        }
        PumpUntilAnswered(box);
        EXPECT_TRUE(box.Answered()) << "no box captioned " << c.caption;
        for (const std::string& other : box.OtherBoxes())
            ADD_FAILURE() << "another box came up: " << other;
    }
    // A kept answer means that the window is still there, the file is byte for byte the same, no
    // backup was made, and the path, slots and changed state are as before.
    ASSERT_TRUE(frame) << "the window closed";
    EXPECT_EQ(ReadAll(m_saveFile), onDisk);
    EXPECT_FALSE(fs::exists(m_saveFile.string() + ".bak"));
    EXPECT_EQ(Access().FilePath(), wxString::FromUTF8(m_saveFile.u8string()));
    EXPECT_EQ(Access().SlotNames(), m_names);
    EXPECT_TRUE(Access().HasChanges());
    for (const wxString& message : status.Messages())
        EXPECT_FALSE(message.Contains("Saved")) << message;
}

// Seven questions, each with both exits, give 14 cases.
std::vector<Case> AllCases()
{
    const std::vector<std::pair<Trigger, const char*>> questions = {
        {Trigger::Save, "Confirm Overwrite"},     {Trigger::SaveChangedOnDisk, "File Changed on Disk"},
        {Trigger::CloseButton, "Unsaved Changes"}, {Trigger::Quit, "Unsaved Changes"},
        {Trigger::Open, "Unsaved Changes"},        {Trigger::OpenRecent, "Unsaved Changes"},
        {Trigger::Drop, "Unsaved Changes"},
    };
    std::vector<Case> cases;
    for (const auto& [trigger, caption] : questions)
        for (BoxExit exit : {BoxExit::EscapeKey, BoxExit::CloseButton})
            cases.push_back({trigger, caption, exit});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, QuestionKeysTest, ::testing::ValuesIn(AllCases()));

} // namespace
