// Finding the save without USERPROFILE, Open Recent, the command line, and the
// window's help for keyboard users.

#include "gui/GuiTestSupport.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/aboutdlg.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "core/Version.h"
#include "core/savefile/SaveFile.h"
#include "gui/AboutBox.h"
#include "gui/CommandLine.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A minimal costume record shared by every test that only needs a readable slot to exist.
const json kRecord = CostumeRecord({{"characterKind", 1}});
// With a thumbnail, which Export needs.
const json kPictured = CostumeRecord({{"characterKind", 1}}, true,
                                     QuadrantPngBase64(10, 16, {255, 0, 0, 255}, {0, 255, 0, 255},
                                                       {0, 0, 255, 255}, {0, 0, 0, 255}));
// The path from a Steam library down to the user folder of compatdata prefix 4711. WriteSteamSave
// appends the save suffix to it, and the status lines expected below quote it after "~/", which
// names that prefix as "Steam prefix 4711".
const std::string kPrefixUser = "steamapps/compatdata/4711/pfx/drive_c/users/steamuser";

// Converts through the path's UTF-8 form so the result compares equal to the wxString paths the
// window reports and the dialogs are answered with.
wxString PathText(const fs::path& path)
{
    return wxString::FromUTF8(path.u8string());
}

// Builds on FrameTest. The tests put their files under m_dir: its "home" folder is what status
// lines shorten to "~", and the settings file appears under its "config" folder.
class DesktopStartTest : public FrameTest
{
protected:
    fs::path Home() const { return m_dir.Path() / "home"; }

    // A save in the compatibility prefix of a Steam folder below HOME.
    fs::path WriteSteamSave(const std::string& steam, const json& dictionary) const
    {
        // Joins the Steam folder, the prefix path and DefaultSaveFileSuffix('/') with forward
        // slashes. It returns the written path so a test can backdate or remove that file.
        return m_dir.Write("home/" + steam + "/" + kPrefixUser + DefaultSaveFileSuffix('/'),
                           SaveFileText(InnerDocument(dictionary)));
    }

    wxString WriteSave(const std::string& name, const json& dictionary) const
    {
        // The name is relative to m_dir and goes through u8path so non-ASCII names keep their
        // bytes. The wxString result can be handed straight to FileDialogAnswers or compared with
        // FilePath().
        return PathText(m_dir.Write(fs::u8path(name), SaveFileText(InnerDocument(dictionary))));
    }

    // Closes the window and builds it again, as quitting and starting the
    // program would.
    void Restart()
    {
        // Destroy defers deletion to idle time. Pumping lets the old window finish, settings write
        // included, before the new one reads them. m_frame is cleared first so nothing uses the
        // dying window.
        m_frame->Destroy();
        m_frame = nullptr;
        PumpEvents(20);
        MakeFrame();
    }

    std::vector<wxString> RecentMenuLabels() const
    {
        // Labels come back in menu order, each prefixed with its number ("1 ", "2 "), newest file
        // first.
        std::vector<wxString> labels;
        for (wxMenuItem* item : Access().RecentMenu()->GetMenuItems())
            labels.push_back(item->GetItemLabelText());
        return labels;
    }
};

TEST_F(DesktopStartTest, WithoutProfileTheNewestSaveBelowHomeIsOpenedWithoutABox)
{
    // Without USERPROFILE there is no default save location, so start-up searches the Steam
    // folders below home.
    wxUnsetEnv("USERPROFILE");
    const fs::path flatpak = WriteSteamSave(".var/app/com.valvesoftware.Steam/.local/share/Steam",
                                            {{"older", kRecord}});
    // Backdating the Flatpak save by a day makes the native save the newest, whatever order the
    // two writes landed in.
    fs::last_write_time(flatpak, fs::last_write_time(flatpak) - std::chrono::hours(24));
    const fs::path native = WriteSteamSave(".local/share/Steam", {{"b", kRecord}, {"a", kRecord}});
    StatusRecorder status;
    MakeFrame(); // any box would fail the test
    const auto ui = Access();

    EXPECT_EQ(ui.SlotNames(), (std::vector<wxString>{"a", "b"}));
    // The newer native save wins over the older Flatpak one, and the status line counts both
    // candidates.
    EXPECT_EQ(ui.FilePath(), PathText(native));
    EXPECT_TRUE(ui.SaveEnabled());
    EXPECT_EQ(ui.Status(), "Opened the newest of 2 saves found: ~/.local/share/Steam/" + kPrefixUser +
                               DefaultSaveFileSuffix('/'));

    // With one save, the line names it alone.
    fs::remove(native);
    // With only the Flatpak save left, the search runs again and the status switches from "the
    // newest of N" to "the save found at".
    Restart();
    EXPECT_EQ(Access().SlotNames(), std::vector<wxString>{"older"});
    EXPECT_EQ(Access().Status(), "Opened the save found at ~/.var/app/com.valvesoftware.Steam/.local/share/Steam/" +
                                     kPrefixUser + DefaultSaveFileSuffix('/'));
}

TEST_F(DesktopStartTest, ANewerBrokenSaveIsNamedAndTheNewestThatLoadsIsOpenedWithoutABox)
{
    // The Steam save is a day old but loads. The Wine save is written later and is truncated, so
    // it is newer but unreadable.
    wxUnsetEnv("USERPROFILE");
    const fs::path steam = WriteSteamSave(".local/share/Steam", {{"steam", kRecord}});
    fs::last_write_time(steam, fs::last_write_time(steam) - std::chrono::hours(24));
    const std::string text = SaveFileText(InnerDocument({{"wine", kRecord}}));
    const std::string wine = ".wine/drive_c/users/somebody" + DefaultSaveFileSuffix('/');
    // The opened file's whole path is the document's; the line says where
    // each save is.
    m_dir.Write("home/" + wine, text.substr(0, text.size() - 10));
    MakeFrame(); // any box would fail the test
    const auto ui = Access();

    EXPECT_EQ(ui.SlotNames(), std::vector<wxString>{"steam"});
    EXPECT_EQ(ui.FilePath(), PathText(steam));
    EXPECT_TRUE(ui.SaveEnabled());
    EXPECT_TRUE(ui.Status().StartsWith("Opened the save in Steam prefix 4711 in ~/.local/share/Steam. The newer one "
                                       "in Wine prefix ~/.wine, user somebody could not be read: Incorrect Data "
                                       "Format: "))
        << ui.Status();
    // Falling back to an older save is not an edit, so the document starts unchanged.
    EXPECT_FALSE(ui.HasChanges());
}

TEST_F(DesktopStartTest, NothingFoundShowsNoBoxButAHint)
{
    // Each of the three Steam roots is present but yields no save, so the result must be the hint
    // line and no box.
    wxUnsetEnv("USERPROFILE");
    // Steam folders that lead nowhere: a broken library list, a pipe where
    // the list belongs, a prefix without the game.
    m_dir.Write("home/.local/share/Steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"0\" {");
    fs::create_directories(Home() / ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/1");
    fs::create_directories(Home() / ".steam/steam/steamapps");
    // A FIFO stands where the library list belongs. Opening it for reading with no writer would
    // block, so this test finishing shows the search does not hang on it.
    ASSERT_EQ(::mkfifo((Home() / ".steam/steam/steamapps/libraryfolders.vdf").c_str(), 0600), 0);
    MakeFrame();
    const auto ui = Access();

    EXPECT_EQ(ui.Status(), "No save file was found. Use File > Open to choose costume.sav.");
    EXPECT_TRUE(ui.SlotList()->IsEmpty());
    EXPECT_TRUE(ui.FilePath().empty());
    EXPECT_FALSE(ui.SaveEnabled());
}

TEST_F(DesktopStartTest, WithProfileTheSaveThereIsOpenedAndNothingIsSearched)
{
    // USERPROFILE stays set here. With a save at the default place, the Steam save below home is
    // never looked at, and the status is the plain loaded message rather than a search report.
    WriteDefaultSave(SaveFileText(InnerDocument({{"profile", kRecord}})));
    WriteSteamSave(".local/share/Steam", {{"steam", kRecord}});
    StatusRecorder status;
    MakeFrame();
    EXPECT_EQ(Access().SlotNames(), std::vector<wxString>{"profile"});
    EXPECT_EQ(status.Messages().back(), "Costume Save Data Loaded");
}

TEST_F(DesktopStartTest, OpenRecentListsOpenedFilesAcrossARestart)
{
    const wxString first = WriteSave("one/costume.sav", {{"first", kRecord}});
    const wxString second = WriteSave("two/costume.sav", {{"second", kRecord}});
    // Unset only after the saves are written, so the window starts with nothing open and Open
    // Recent disabled.
    wxUnsetEnv("USERPROFILE");
    MakeFrame();
    EXPECT_FALSE(Access().OpenRecentItem()->IsEnabled());
    {
        // The answers are consumed one per dialog in order. The block scope limits them to these
        // two Opens.
        FileDialogAnswers answers({first, second});
        Access().Command(wxID_OPEN);
        Access().Command(wxID_OPEN);
    }
    EXPECT_EQ(RecentMenuLabels(), (std::vector<wxString>{"1 " + second, "2 " + first}));
    EXPECT_TRUE(Access().OpenRecentItem()->IsEnabled());
    // Opening through the dialog writes the settings file, which is what carries the list across
    // Restart.
    EXPECT_TRUE(fs::is_regular_file(m_dir.Path() / "config/costume-editor/costume-editor.conf"));

    Restart();
    EXPECT_EQ(RecentMenuLabels(), (std::vector<wxString>{"1 " + second, "2 " + first}));

    // Opening from the list asks about unsaved changes like File > Open.
    Access().Command(wxID_FILE2);
    EXPECT_EQ(Access().FilePath(), first);
    EXPECT_EQ(Access().SlotNames(), std::vector<wxString>{"first"});
    EXPECT_EQ(RecentMenuLabels(), (std::vector<wxString>{"1 " + first, "2 " + second}));
    m_frame->MarkChanged();
    // Cancel on the question leaves the current file open.
    wxTEST_DIALOG(Access().Command(wxID_FILE2),
                  ExpectBox("Unsaved Changes", "Save changes to costume.sav before closing?", wxID_CANCEL));
    EXPECT_EQ(Access().FilePath(), first);

    // A file that is gone leaves the list, with a word why.
    fs::remove(fs::path(second.utf8_string()));
    // The removed file is entry 2 again. Choosing it shows the box, drops it from the list and
    // keeps the current file. The next Restart confirms the removal was saved too.
    wxTEST_DIALOG(Access().Command(wxID_FILE2),
                  ExpectBox("File Not Found", second + " no longer exists and was removed from Open Recent."));
    EXPECT_EQ(RecentMenuLabels(), std::vector<wxString>{"1 " + first});
    EXPECT_EQ(Access().FilePath(), first);
    Restart();
    EXPECT_EQ(RecentMenuLabels(), std::vector<wxString>{"1 " + first});
}

TEST_F(DesktopStartTest, OpenRecentNamesFilesReadably)
{
    wxUnsetEnv("USERPROFILE");
    // "~/" plus 80 f's plus "/end/costume.sav" is 98 characters, long enough to force shortening.
    const std::string longFolder(80, 'f');
    const wxString inHome = WriteSave("home/R&D/costume.sav", {{"a", kRecord}});
    const wxString longPath = WriteSave("home/" + longFolder + "/end/costume.sav", {{"b", kRecord}});
    const wxString outside = WriteSave("elsewhere/costume.sav", {{"c", kRecord}});
    MakeFrame();
    {
        FileDialogAnswers answers({inHome, longPath, outside});
        for (int i = 0; i < 3; ++i)
            Access().Command(wxID_OPEN);
    }
    // The items are copied into a vector so they can be indexed; the menu holds them newest first.
    const std::vector<wxMenuItem*> items(Access().RecentMenu()->GetMenuItems().begin(),
                                         Access().RecentMenu()->GetMenuItems().end());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetItemLabelText(), "1 " + outside);
    const wxString shortened = items[1]->GetItemLabelText();
    // The label after the number is cut to 64 characters: an ellipsis, 27 f's and
    // "/end/costume.sav" make 44, leaving 20 for the start, "~/" and 18 f's.
    EXPECT_TRUE(shortened.StartsWith("2 ~/fff")) << shortened;
    EXPECT_TRUE(shortened.EndsWith(wxString::FromUTF8("\u2026") + wxString('f', 27) + "/end/costume.sav")) << shortened;
    EXPECT_EQ(shortened.length(), 2u + 64u);
    // GetItemLabelText strips mnemonic markers, so the ampersand in "R&D" survives only because
    // the label escapes it.
    EXPECT_EQ(items[2]->GetItemLabelText(), "3 ~/R&D/costume.sav");
    // The help text always holds the full path, even when the label is shortened or uses "~".
    const wxString paths[] = {outside, longPath, inHome};
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->GetHelp(), paths[i]);
}

// The save opened at start-up joins Open Recent at once, but the settings
// file is written only once the event loop runs, after the first screen;
// a window closed before that still writes it.
TEST_F(DesktopStartTest, TheStartFileIsRememberedOnceTheWindowIsUp)
{
    const fs::path settings = m_dir.Path() / "config/costume-editor/costume-editor.conf";
    // An absent settings file reads as empty, so the lambda returns false rather than failing.
    const auto remembered = [&] {
        std::ifstream in(settings);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("costume.sav") != std::string::npos;
    };
    WriteDefaultSave(SaveFileText(InnerDocument({{"profile", kRecord}})));
    MakeFrame();
    EXPECT_EQ(Access().RecentFiles().GetCount(), 1u);
    // The start file is already in the list, but nothing is written before the event loop runs.
    EXPECT_FALSE(fs::exists(settings));
    PumpEvents(50);
    EXPECT_TRUE(remembered());

    fs::remove(settings);
    // Destroy on its own writes nothing; the check right after it shows the file is still absent.
    m_frame->Destroy();
    m_frame = nullptr;
    EXPECT_FALSE(fs::exists(settings));
    MakeFrame();
    // Deleting the window outright, before any event is handled, still leaves the file written by
    // the time delete returns.
    delete m_frame; // before any event: the window's end writes it
    m_frame = nullptr;
    EXPECT_TRUE(remembered());
}

TEST_F(DesktopStartTest, BrokenSettingsAreIgnored)
{
    // The first section header is unclosed. Inside the real section, one entry is not absolute and
    // one holds a control character, so no entry may be accepted.
    m_dir.Write("config/costume-editor/costume-editor.conf",
                "[RecentFiles\nfile1=relative/costume.sav\n[RecentFiles]\nfile1=not absolute\nfile2=/a/\x01b\n");
    wxUnsetEnv("USERPROFILE");
    MakeFrame();
    EXPECT_EQ(Access().RecentFiles().GetCount(), 0u);
    EXPECT_FALSE(Access().OpenRecentItem()->IsEnabled());
}

TEST_F(DesktopStartTest, FileDialogsStartWhereTheFilesAre)
{
    // kPictured is used because Export needs a thumbnail. This file is the save opened at
    // start-up.
    const fs::path profileSave = WriteDefaultSave(SaveFileText(InnerDocument({{"slot", kPictured}})));
    const wxString save = WriteSave("saves/costume.sav", {{"slot", kPictured}});
    const wxString saveFolder = PathText(m_dir.Path() / "saves");
    fs::create_directories(m_dir.Path() / "pictures");
    const wxString picture = PathText(m_dir.Path() / "pictures/slot.png");
    MakeFrame();
    {
        FileDialogAnswers answers({save, ""});
        Access().Command(wxID_OPEN);
        Access().Command(wxID_OPEN);
        // Requests records what each dialog was asked with, one per dialog shown, in order.
        ASSERT_EQ(answers.Requests().size(), 2u);
        // The save found at start-up, then the one opened.
        EXPECT_EQ(answers.Requests()[0].defaultDir, PathText(profileSave.parent_path()));
        EXPECT_EQ(answers.Requests()[1].defaultDir, saveFolder);
    }
    // The import, overwrite and export buttons act on the selected slot, so one is selected first.
    Access().SelectSlot(0);
    {
        FileDialogAnswers answers({"", "", picture, ""});
        Access().Press(Access().OpenImport());
        Access().Press(Access().Overwrite());
        Access().Press(Access().Export());
        Access().Press(Access().Export());
        ASSERT_EQ(answers.Requests().size(), 4u);
        // Before any picture has been chosen, picture dialogs start in the open save's folder.
        EXPECT_EQ(answers.Requests()[0].defaultDir, saveFolder);
        EXPECT_EQ(answers.Requests()[1].defaultDir, saveFolder);
        EXPECT_EQ(answers.Requests()[2].defaultDir, saveFolder);
        // After a picture: where that picture was.
        EXPECT_TRUE(fs::is_regular_file(m_dir.Path() / "pictures/slot.png"));
        // After exporting to pictures/slot.png, the next picture dialog starts in that picture's
        // folder.
        EXPECT_EQ(answers.Requests()[3].defaultDir, PathText(m_dir.Path() / "pictures"));
    }

    // Nothing open and nothing remembered: the toolkit chooses.
    wxUnsetEnv("USERPROFILE");
    fs::remove_all(m_dir.Path() / "config");
    Restart();
    FileDialogAnswers answers({""});
    Access().Command(wxID_OPEN);
    ASSERT_EQ(answers.Requests().size(), 1u);
    EXPECT_TRUE(answers.Requests()[0].defaultDir.empty());
}

TEST_F(DesktopStartTest, FileNamedOnTheCommandLineIsOpenedInsteadOfTheProfileSave)
{
    WriteDefaultSave(SaveFileText(InnerDocument({{"profile", kRecord}})));
    const wxString file = WriteSave("elsewhere/my save.sav", {{"named", kRecord}});
    // The second constructor argument is the file to open. It takes precedence over the save at
    // the default place, and the space in its name must survive.
    m_frame = new MainFrame(kWindowTitle, file);
    EXPECT_EQ(Access().FilePath(), file);
    EXPECT_EQ(Access().SlotNames(), std::vector<wxString>{"named"});
    EXPECT_TRUE(Access().SaveEnabled());
}

// Runs the real program; its standard output and exit status.
std::pair<std::string, int> RunEditor(const std::string& arguments)
{
    // Single quotes keep a program path with spaces whole, while the arguments are left for the
    // shell to split. "2>&1" merges the error stream, so usage errors are captured too.
    FILE* pipe = ::popen((std::string("'") + COSTUME_EDITOR_PATH + "' " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return {"", -1};
    std::string output;
    char buffer[512];
    // Reads until fread returns 0, at end of output or on error.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    // An editor killed by a signal, or a failed popen, reports -1 instead of an exit code.
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(EditorCommandLine, HelpVersionAndRefusedOptions)
{
    const auto version = RunEditor("--version");
    EXPECT_EQ(version.first, std::string("costume-editor ") + kProgramVersion + "\n");
    EXPECT_EQ(version.second, 0);
    const auto help = RunEditor("--help");
    // rfind at position 0 checks only that the help text starts with the usage line.
    EXPECT_EQ(help.first.rfind("Usage: costume-editor [--help] [--version] [FILE]\n", 0), 0u) << help.first;
    EXPECT_EQ(help.second, 0);
    const auto refused = RunEditor("--open x.sav");
    EXPECT_EQ(refused.first, "costume-editor: unknown option '--open'\nUsage: costume-editor [--help] [--version] [FILE]\n");
    // An unknown option prints its name and the usage line, and exits with 2.
    EXPECT_EQ(refused.second, 2);

    const struct
    {
        std::vector<std::string> arguments;
        CommandLineAction action;
        std::string file;
    } cases[] = {
        {{}, CommandLineAction::Run, ""},
        {{"costume.sav"}, CommandLineAction::Run, "costume.sav"},
        {{"--", "-odd.sav"}, CommandLineAction::Run, "-odd.sav"},
        {{"-"}, CommandLineAction::Run, "-"},
        {{"a.sav", "--version"}, CommandLineAction::Version, ""},
        {{"--help", "--bogus"}, CommandLineAction::Help, ""},
        {{"-h"}, CommandLineAction::Refuse, ""},
        {{"--bogus", "--help"}, CommandLineAction::Refuse, ""},
        {{"a.sav", "b.sav"}, CommandLineAction::Refuse, ""},
        {{""}, CommandLineAction::Refuse, ""},
        {{"--", "--help"}, CommandLineAction::Run, "--help"},
    };
    for (const auto& test : cases) {
        const CommandLine line = ParseCommandLine(test.arguments);
        EXPECT_EQ(line.action, test.action) << ::testing::PrintToString(test.arguments);
        EXPECT_EQ(line.file, test.file) << ::testing::PrintToString(test.arguments);
    }
}

TEST(EditorCommandLine, TheProgramOpensTheFileItIsGiven)
{
    TempDir dir;
    const fs::path file = dir.Write("saves/named.sav", SaveFileText(InnerDocument({{"slot", kRecord}})));
    const fs::path settings = dir.Path() / "config/costume-editor/costume-editor.conf";
    // The child sets its own HOME and config folder so the real user's settings are never touched,
    // then runs the editor on a relative name from the saves folder.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
        ::setenv("HOME", dir.Path().c_str(), 1);
        ::unsetenv("USERPROFILE");
        if (::chdir((dir.Path() / "saves").c_str()) == 0)
            ::execl(COSTUME_EDITOR_PATH, COSTUME_EDITOR_PATH, "named.sav", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // A file is remembered once it has been opened as the main document.
    std::string text;
    // Polls up to 200 times at 50 ms, about 10 seconds, for the settings file to mention the file.
    for (int i = 0; i < 200 && text.find("named.sav") == std::string::npos; ++i) {
        ::usleep(50 * 1000);
        text = ReadAll(settings);
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    // The relative argument is stored as the full path, resolved against the child's working
    // folder, as entry file1.
    EXPECT_NE(text.find("file1=" + file.string() + "\n"), std::string::npos) << text;
}

TEST_F(DesktopStartTest, ToolTipsNameTheCommandAndItsKey)
{
    wxUnsetEnv("USERPROFILE");
    MakeFrame();
    const auto ui = Access();
    const auto buttons = ui.SlotButtons();
    // Each tip is the command name followed by its shortcut in parentheses. buttons[0] to [3] are
    // add, delete, up and down.
    const std::vector<std::pair<wxButton*, wxString>> tips = {
        {buttons[0], "Add Slot (Ctrl+U)"},
        {buttons[1], "Delete Slot (Delete)"},
        {buttons[2], "Move Slot Up (Ctrl+Up)"},
        {buttons[3], "Move Slot Down (Ctrl+Down)"},
        {ui.Export(), "Export Selected Costume (Ctrl+E)"},
        {ui.Overwrite(), "Overwrite Selected Costume From File (Ctrl+I)"},
        {ui.Transfer(), "Transfer the selected slot into the main list (Ctrl+T)"},
    };
    for (const auto& [button, tip] : tips)
        EXPECT_EQ(button->GetToolTipText(), tip) << button->GetLabel();

    const wxAboutDialogInfo about = ProgramAboutInfo();
    EXPECT_EQ(about.GetName(), "Velda Costume Editor");
    EXPECT_EQ(about.GetVersion(), kProgramVersion);
    EXPECT_FALSE(about.GetLicence().empty());
    EXPECT_FALSE(about.GetDescription().empty());
}

TEST_F(DesktopStartTest, KeysPressTheButtonsOnlyWhenTheyCanBeClicked)
{
    WriteDefaultSave(SaveFileText(InnerDocument({{"slot", kPictured}})));
    MakeFrame();
    // Simulated keys reach only a shown, raised window with focus, so the window is shown and
    // events are pumped before typing.
    m_frame->Show();
    m_frame->Raise();
    PumpEvents(200);
    Access().SlotList()->SetFocus();
    Access().SelectSlot(0);
    PumpEvents(100);
    wxUIActionSimulator keys;
    {
        FileDialogAnswers answers({"", ""});
        keys.Char('e', wxMOD_CONTROL);
        PumpEvents(100);
        keys.Char('i', wxMOD_CONTROL);
        PumpEvents(100);
        ASSERT_EQ(answers.Requests().size(), 2u);
        EXPECT_EQ(answers.Requests()[0].message, "Export Costume To");
        EXPECT_EQ(answers.Requests()[1].message, "Open Property Embedded Costume Image File");
    }
    // On the Transfer page the Edit page's buttons are out of reach.
    Access().Notebook()->SetSelection(1);
    PumpEvents(100);
    {
        // With no answers, any dialog opened would show up in Requests.
        FileDialogAnswers none({});
        keys.Char('e', wxMOD_CONTROL);
        PumpEvents(100);
        EXPECT_TRUE(none.Requests().empty());
    }
}

TEST_F(DesktopStartTest, QuitClosesTheWindowAfterTheUnsavedChangesQuestion)
{
    WriteDefaultSave(SaveFileText(InnerDocument({{"slot", kRecord}})));
    MakeFrame();
    m_frame->Show();
    // The weak reference becomes null once the window is deleted, which shows whether Quit really
    // closed it.
    wxWeakRef<MainFrame> frame(m_frame);
    m_frame->MarkChanged();
    // Cancel keeps the window open, even after events are pumped.
    wxTEST_DIALOG(Access().Command(wxID_EXIT),
                  ExpectBox("Unsaved Changes", "Save changes to costume.sav before closing?", wxID_CANCEL));
    PumpEvents(30);
    ASSERT_TRUE(frame);
    // No discards the changes, and the window closes.
    wxTEST_DIALOG(Access().Command(wxID_EXIT),
                  ExpectBox("Unsaved Changes", "Save changes to costume.sav before closing?", wxID_NO));
    PumpEvents(30);
    EXPECT_FALSE(frame);
    // m_frame is cleared only once the window is gone, so nothing later uses a deleted pointer.
    if (!frame)
        m_frame = nullptr;
}

} // namespace
