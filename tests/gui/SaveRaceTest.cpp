// Save while the game writes the file: the game may save while a question of
// the editor is open, and a folder may refuse the new file a save needs.

#include "gui/GuiTestSupport.h"

#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "core/files/TemporaryFile.h"
#include "core/savefile/SaveFile.h"
#include "support/OtherUser.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const json kFirst = CostumeRecord({{"characterKind", 1}});
const json kSecond = CostumeRecord({{"characterKind", 2}});

// A message box answered after `meanwhile` ran, as if it happened while the
// box was open.
class ExpectBoxWhileOpen : public ExpectBox
{
public:
    ExpectBoxWhileOpen(const wxString& caption, const wxString& message, int answer, std::function<void()> meanwhile)
        : ExpectBox(caption, message, answer), m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_meanwhile();
        return ExpectBox::OnInvoked(dialog);
    }

private:
    std::function<void()> m_meanwhile;
};

class SaveRaceTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_path = WriteDefaultSave(SaveFileText(InnerDocument({{"first", kFirst}, {"second", kSecond}})));
        MakeFrame();
        // An edit to save: only "second" is left.
        Access().SelectSlot(0);
        Access().Command(ID_DELETE_SLOT);
        ASSERT_TRUE(Access().HasChanges());
    }

    wxString OverwriteQuestion() const { return "Confirm Overwrite :\n" + wxString::FromUTF8(m_path.u8string()); }
    // "Confirm Overwrite", and the game saves while it is open.
    ExpectBoxWhileOpen OverwriteWhileTheGameSaves(int answer) const
    {
        return ExpectBoxWhileOpen("Confirm Overwrite", OverwriteQuestion(), answer,
                                  [this] { WriteDefaultSave(m_fromGame); });
    }
    static ExpectBox ChangedOnDisk(int answer)
    {
        return ExpectBox("File Changed on Disk",
                         "costume.sav was changed by another program since it was opened or saved here.\n"
                         "Replace it with the editor's version?",
                         answer);
    }
    // Each slot of the saved file with its parameters.
    json SavedParameters() const
    {
        const CostumeSaveData saved = DecodeCostumeSaveData(json::parse(ReadAll(m_path)));
        json slots = json::object();
        for (const auto& [name, record] : saved.dictionary.items())
            slots[name] = record.at("costumeParameter");
        return slots;
    }
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path.parent_path()))
            if (IsTemporaryNameOf(entry.path().filename().string(), "costume.sav") ||
                IsTemporaryNameOf(entry.path().filename().string(), "costume.sav.bak"))
                names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path Backup() const { return fs::path(m_path.string() + ".bak"); }

    fs::path m_path;
    const std::string m_fromGame = SaveFileText(InnerDocument({{"game", kFirst}}, 8));
};

TEST_F(SaveRaceTest, GameSavesWhileConfirmOverwriteIsOpenAndNoKeepsItsVersion)
{
    StatusRecorder status;
    wxTEST_DIALOG(Access().Command(wxID_SAVE), OverwriteWhileTheGameSaves(wxID_YES), ChangedOnDisk(wxID_NO));
    EXPECT_EQ(ReadAll(m_path), m_fromGame);
    EXPECT_TRUE(Access().HasChanges());
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"second"}));
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(status.Messages(), (std::vector<wxString>{"Saving Costume Save Data"}));

    // The next save knows the game's version is not the one it read.
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ChangedOnDisk(wxID_NO));
    EXPECT_EQ(ReadAll(m_path), m_fromGame);
}

TEST_F(SaveRaceTest, GameSavesWhileConfirmOverwriteIsOpenAndYesKeepsItsVersionInTheCopy)
{
    StatusRecorder status;
    wxTEST_DIALOG(Access().Command(wxID_SAVE), OverwriteWhileTheGameSaves(wxID_YES), ChangedOnDisk(wxID_YES));
    EXPECT_EQ(SavedParameters(), json({{"Player000", kSecond.at("costumeParameter")}}));
    EXPECT_EQ(ReadAll(Backup()), m_fromGame) << "the copy holds what the save replaced";
    EXPECT_FALSE(Access().HasChanges());
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(status.Messages().back(), "Costume Save Data Successfully Saved");

    // The editor's own write is known: the next save asks only the usual question.
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ExpectBox("Confirm Overwrite", OverwriteQuestion(), wxID_YES));
    EXPECT_EQ(ReadAll(Backup()), m_fromGame);
}

TEST_F(SaveRaceTest, AgreedOnceBeforeTheQuestionsIsNotAskedAgain)
{
    // The game saved before Save was chosen: asked first, and not again at
    // the rename as long as the file stays the version agreed to.
    WriteDefaultSave(m_fromGame);
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ChangedOnDisk(wxID_YES),
                  ExpectBox("Confirm Overwrite", OverwriteQuestion(), wxID_YES));
    EXPECT_EQ(SavedParameters(), json({{"Player000", kSecond.at("costumeParameter")}}));
    EXPECT_EQ(ReadAll(Backup()), m_fromGame);
}

// The game rewrites costume.sav in place while the first save copies it to
// its safety copy, and a copy from an earlier session is there: No to "File
// Changed on Disk" keeps the game's file, and the earlier copy stays byte for
// byte. The game's write lands inside the copy itself, through system calls
// preloaded into a run of this test in a child of this program.
TEST_F(SaveRaceTest, AGameWriteDuringTheSafetyCopyLeavesTheEarlierCopyWhole)
{
    const char* game = std::getenv("GAME_WRITE_DURING_COPY");
    if (!game) {
        TempDir dir;
        const fs::path fromGame = dir.Write("game.sav", m_fromGame);
        const fs::path report = dir.Path() / "report";
        const int status = RunProgram(
            {fs::read_symlink("/proc/self/exe").string(),
             "--gtest_filter=SaveRaceTest.AGameWriteDuringTheSafetyCopyLeavesTheEarlierCopyWhole"},
            report,
            {std::string("LD_PRELOAD=") + FAULT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0",
             "GAME_WRITE_DURING_COPY=" + fromGame.string()});
        EXPECT_EQ(status, 0) << ReadAll(report);
        EXPECT_NE(ReadAll(report).find("[  PASSED  ] 1 test"), std::string::npos) << ReadAll(report);
        return;
    }
    const std::string earlier = SaveFileText(InnerDocument({{"earlier", kFirst}, {"session", kSecond}}, 3));
    std::ofstream(Backup(), std::ios::binary) << earlier;
    StatusRecorder status;
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ExpectBox("Confirm Overwrite", OverwriteQuestion(), wxID_YES),
                  ChangedOnDisk(wxID_NO));
    EXPECT_EQ(ReadAll(m_path), m_fromGame) << "the game's file was lost";
    const std::string kept = ReadAll(Backup());
    EXPECT_EQ(kept, earlier) << "the earlier safety copy was touched: " << kept.size() << " bytes of "
                             << earlier.size();
    EXPECT_TRUE(Access().HasChanges());
    EXPECT_TRUE(Temporaries().empty());
}

TEST_F(SaveRaceTest, AFolderThatAllowsNoNewFileIsNamedAsTheReason)
{
    const fs::path folder = m_path.parent_path();
    const bool immutable = ::geteuid() == 0 && SetImmutable(folder, true);
    if (!immutable)
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const int probe = ::open((folder / "probe").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (::access(m_path.c_str(), W_OK) != 0 || probe >= 0) {
        ::close(probe);
        fs::remove(folder / "probe");
        SetImmutable(folder, false);
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "cannot make a folder refuse new files here";
    }
    const std::string before = ReadAll(m_path);
    StatusRecorder status;
    wxTEST_DIALOG(Access().Command(wxID_SAVE), ExpectBox("Confirm Overwrite", OverwriteQuestion(), wxID_YES),
                  ExpectBox("Unable to Save",
                            immutable ? "The folder does not allow creating files (Operation not permitted), and "
                                        "saving needs a new file beside the old one. The file was left unchanged."
                                      : "The folder does not allow creating files",
                            wxID_OK, immutable));
    if (immutable)
        SetImmutable(folder, false);
    else
        fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(ReadAll(m_path), before);
    EXPECT_TRUE(Access().HasChanges());
    EXPECT_EQ(status.Messages(), (std::vector<wxString>{"Saving Costume Save Data"}));
}

} // namespace
