// The game writes costume.sav whenever it likes, also while the editor saves.
// The writer must remember what it wrote (not what is at the path a moment
// later), and give its caller a last look just before the rename.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>


#include "core/editing/DocumentState.h"
#include "core/editing/ReplaceConsent.h"
#include "core/files/SaveBackup.h"
#include "core/files/TemporaryFile.h"
#include "support/Fixtures.h"
#include "support/OtherUser.h"

namespace fs = std::filesystem;

namespace {

std::string Pattern(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i % 53 + i / 4099 % 7);
    return bytes;
}

// The names of the writer's temporary files for `target` now in its folder.
std::vector<fs::path> Temporaries(const fs::path& target)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        if (IsTemporaryNameOf(entry.path().filename().string(), target.filename().string()))
            found.push_back(entry.path());
    return found;
}

TEST(SafeWriteStamp, IsTheStampOfTheFileWhenNothingElseWrote)
{
    TempDir dir;
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(64), std::size_t(1000),
                                   (std::size_t(1) << 20) + 45, (std::size_t(3) << 20) + 64}) {
        SCOPED_TRACE(size);
        const fs::path target = dir.Write("costume.sav", "old");
        const std::string bytes = Pattern(size, 'a');
        const SafeWriteResult written = WriteFileSafely(target, bytes);
        ASSERT_TRUE(written.ok) << written.error;
        EXPECT_TRUE(written.stamp.present);
        EXPECT_EQ(written.stamp, TakeFileStamp(target));

        bool made = false;
        const SafeWriteResult saved = SaveWithSafetyCopy(target, bytes + "x", made);
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(saved.stamp, TakeFileStamp(target)) << "not the safety copy's";
    }
}

// The game writes over the file the moment the writer's rename returns,
// keeping size and time: only the content tells its bytes from the editor's.
// Driven by the preloaded library in the writer's own process.
TEST(SafeWriteStamp, AGameWriteRightAfterTheRenameIsAChangeAtTheNextSave)
{
    for (const std::size_t size : {std::size_t(100), std::size_t(2) << 20}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const fs::path target = dir.Write("costume.sav", Pattern(size / 2, 'o'));
        const fs::path ours = dir.Write("input/ours", Pattern(size, 'e'));
        const fs::path game = dir.Write("input/game", Pattern(size, 'g'));
        const fs::path report = dir.Path() / "input/report";

        const int status = RunProgram({SAFE_WRITE_TOOL, target.string(), ours.string()}, report,
                                      {std::string("LD_PRELOAD=") + FAULT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0",
                                       "GAME_WRITE_AFTER_RENAME=" + game.string()});
        ASSERT_EQ(status, 0) << ReadAll(report);
        ASSERT_TRUE(ReadAll(target) == ReadAll(game)) << "the game's write did not happen";

        // What the writer said it wrote.
        const std::string text = ReadAll(report);
        const std::size_t at = text.find("stamp=");
        ASSERT_NE(at, std::string::npos) << text;
        std::istringstream fields(text.substr(at + 6));
        FileStamp written;
        fields >> written.present >> written.size >> written.modifiedNanoseconds >> written.contentHash;
        ASSERT_TRUE(fields) << text;

        const FileStamp now = TakeFileStamp(target);
        ASSERT_EQ(now.size, written.size);
        ASSERT_EQ(now.modifiedNanoseconds, written.modifiedNanoseconds);
        DocumentState state;
        state.MatchesFile(written);
        EXPECT_TRUE(state.ChangedOnDisk(now)) << "the game's bytes taken for the editor's";
        int asked = 0;
        ReplaceConsent consent(target, written, [&] { return ++asked, false; });
        EXPECT_FALSE(consent.Check());
        EXPECT_EQ(asked, 1);
    }
}

// The last look before the rename: the new file is complete beside the old
// one, the old one is still in place, and the caller may still say no.
TEST(SafeWriteRace, TheCheckBeforeTheRenameDecides)
{
    struct Case
    {
        const char* what;
        bool gameWritesMeanwhile;
        bool answer;
        const char* expected;
    };
    const Case cases[] = {
        {"agreed", false, true, "new"},
        {"declined", false, false, "old"},
        {"the game wrote, declined", true, false, "game"},
        {"the game wrote, agreed", true, true, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path target = dir.Write("costume.sav", "old");
        int calls = 0;
        SafeWriteOptions options;
        options.beforeReplace = [&] {
            ++calls;
            const std::vector<fs::path> temporaries = Temporaries(target);
            EXPECT_EQ(temporaries.size(), 1u);
            if (!temporaries.empty())
                EXPECT_EQ(ReadAll(temporaries.front()), "new");
            EXPECT_EQ(ReadAll(target), "old");
            if (c.gameWritesMeanwhile)
                dir.Write("costume.sav", "game");
            return c.answer;
        };
        const SafeWriteResult result = WriteFileSafely(target, "new", options);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result.ok, c.answer);
        EXPECT_EQ(result.replaced, c.answer);
        EXPECT_EQ(result.cancelled, !c.answer);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(ReadAll(target), c.expected);
        EXPECT_TRUE(Temporaries(target).empty());
    }

    // A check that throws leaves everything as it was, and no temporary file.
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", "old");
    SafeWriteOptions throwing;
    throwing.beforeReplace = []() -> bool { throw std::runtime_error("asked too much"); };
    EXPECT_THROW(WriteFileSafely(target, "new", throwing), std::runtime_error);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_TRUE(Temporaries(target).empty());

    // A declined save makes the safety copy again next time, of what is
    // there then: it always holds what the first replacing save replaced.
    bool made = false;
    SafeWriteOptions declining;
    declining.beforeReplace = [] { return false; };
    EXPECT_TRUE(SaveWithSafetyCopy(target, "new", made, declining).cancelled);
    EXPECT_FALSE(made);
    dir.Write("costume.sav", "game");
    ASSERT_TRUE(SaveWithSafetyCopy(target, "new", made).ok);
    EXPECT_TRUE(made);
    EXPECT_EQ(ReadAll(dir.Path() / "costume.sav.bak"), "game");
}

TEST(SafeWriteRace, ConsentAsksOnlyForAVersionNotYetAgreedTo)
{
    TempDir dir;
    const fs::path file = dir.Write("costume.sav", "opened");
    const FileStamp opened = TakeFileStamp(file);
    std::vector<bool> answers;
    int asked = 0;
    std::function<void()> whileAsking;
    ReplaceConsent consent(file, opened, [&] {
        ++asked;
        if (whileAsking)
            whileAsking();
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    EXPECT_TRUE(consent.Check());
    EXPECT_EQ(asked, 0) << "unchanged";

    dir.Write("costume.sav", "game 1");
    answers = {false};
    EXPECT_FALSE(consent.Check());
    EXPECT_EQ(asked, 1);
    answers = {true};
    EXPECT_TRUE(consent.Check());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(consent.Check()) << "agreed once for this version";
    EXPECT_EQ(asked, 2);

    // The game writes again while the question is open: asked again.
    dir.Write("costume.sav", "game 2");
    whileAsking = [&] {
        whileAsking = nullptr;
        dir.Write("costume.sav", "game 3");
    };
    answers = {true, true};
    EXPECT_TRUE(consent.Check());
    EXPECT_EQ(asked, 4);

    // Nothing there: nothing to lose, nothing asked.
    fs::remove(file);
    EXPECT_TRUE(consent.Check());
    EXPECT_EQ(asked, 4);
}

// The game saves by renaming its new file over costume.sav at the worst
// moments: right after the editor's last check has opened the file, and in
// the last instant before the editor's file takes its place. Its file must
// survive every time, and the editor must ask (here the answer is No) rather
// than replace it; with nothing in between, the save goes through unasked.
// Also on a file system that cannot exchange two names.
TEST(SafeWriteRace, AGameRenameAtTheMomentOfTheCheckIsNeverOverwritten)
{
    struct Case
    {
        const char* what;
        const char* at; // GAME_RENAME_AT; empty: the game does not write
        bool exchange;
        bool withCopy;
    };
    const Case cases[] = {
        {"while checking", "open 2", true, false},
        {"right before the replace", "replace", true, false},
        {"right before the replace, with the safety copy", "replace", true, true},
        {"while checking, no exchange", "open 2", false, false},
        {"right before the replace, no exchange", "replace", false, true},
        {"no game", "", true, true},
        {"no game, no exchange", "", false, true},
    };
    for (const Case& c : cases) {
        for (const std::size_t size : {std::size_t(3000), std::size_t(3) << 20}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(size) + " bytes");
            TempDir dir;
            const fs::path target = dir.Write("game/costume.sav", Pattern(size, 'o'));
            const fs::path ours = dir.Write("input/ours", Pattern(size, 'e'));
            const fs::path game = dir.Write("input/game", Pattern(size + 7, 'g'));
            const fs::path report = dir.Path() / "input/report";
            std::vector<std::string> env = {std::string("LD_PRELOAD=") + FAULT_LIBRARY,
                                            "ASAN_OPTIONS=verify_asan_link_order=0",
                                            "GAME_RENAME_FROM=" + game.string(), "GAME_RENAME_TO=" + target.string(),
                                            std::string("GAME_RENAME_AT=") + c.at};
            if (!c.exchange)
                env.push_back("FAULT_CALL=exchange");
            std::vector<std::string> args = {SAFE_WRITE_TOOL, target.string(), ours.string(), "guarded"};
            if (c.withCopy)
                args.push_back("with-copy");
            const int status = RunProgram(args, report, env);
            const std::string said = ReadAll(report);
            if (*c.at) {
                EXPECT_EQ(status, 2) << said;
                EXPECT_NE(said.find("asked=1 cancelled=1"), std::string::npos) << said;
                EXPECT_TRUE(ReadAll(target) == Pattern(size + 7, 'g')) << "the game's file was lost";
            } else {
                EXPECT_EQ(status, 0) << said;
                EXPECT_NE(said.find("asked=0 cancelled=0"), std::string::npos) << said;
                EXPECT_TRUE(ReadAll(target) == Pattern(size, 'e'));
            }
            // Nothing left beside it: no temporary file, no copy of a save that replaced nothing.
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(target.parent_path()))
                left.push_back(entry.path().filename().string());
            std::sort(left.begin(), left.end());
            std::vector<std::string> expected = {"costume.sav"};
            if (!*c.at && c.withCopy)
                expected.push_back("costume.sav.bak");
            EXPECT_EQ(left, expected);
        }
    }
}

} // namespace

namespace {

// The game rewrites costume.sav in place while the first save of a session
// copies it to its safety copy, and a safety copy from an earlier session is
// there. A save that checks the file (guarded) is refused, and the earlier
// copy stays byte for byte; one that does not check goes through, and the
// copy holds, whole, the game's file it replaced.
TEST(SafeWriteRace, AGameWriteDuringTheSafetyCopyLeavesTheEarlierCopyWhole)
{
    for (const bool guarded : {true, false}) {
        for (const std::size_t size : {std::size_t(3000), std::size_t(3) << 20}) {
            SCOPED_TRACE(std::string(guarded ? "guarded, " : "unguarded, ") + std::to_string(size) + " bytes");
            TempDir dir;
            const fs::path target = dir.Write("game/costume.sav", Pattern(size, 'o'));
            const fs::path copy = dir.Write("game/costume.sav.bak", Pattern(size + 11, 'b'));
            const fs::path ours = dir.Write("input/ours", Pattern(size, 'e'));
            const fs::path game = dir.Write("input/game", Pattern(size + 7, 'g'));
            const fs::path report = dir.Path() / "input/report";
            std::vector<std::string> args = {SAFE_WRITE_TOOL, target.string(), ours.string(), "with-copy"};
            if (guarded)
                args.push_back("guarded");
            const int status = RunProgram(args, report,
                                          {std::string("LD_PRELOAD=") + FAULT_LIBRARY,
                                           "ASAN_OPTIONS=verify_asan_link_order=0",
                                           "GAME_WRITE_DURING_COPY=" + game.string()});
            const std::string said = ReadAll(report);
            const std::string kept = ReadAll(copy);
            if (guarded) {
                EXPECT_EQ(status, 2) << said;
                EXPECT_NE(said.find("asked=1 cancelled=1"), std::string::npos) << said;
                EXPECT_TRUE(ReadAll(target) == Pattern(size + 7, 'g')) << "the game's file was lost";
                EXPECT_TRUE(kept == Pattern(size + 11, 'b'))
                    << "the earlier safety copy was touched: " << kept.size() << " bytes";
            } else {
                EXPECT_EQ(status, 0) << said;
                EXPECT_TRUE(ReadAll(target) == Pattern(size, 'e'));
                EXPECT_TRUE(kept == Pattern(size + 7, 'g'))
                    << "the copy is not the game's file it replaced: " << kept.size() << " bytes";
            }
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(target.parent_path()))
                left.push_back(entry.path().filename().string());
            std::sort(left.begin(), left.end());
            EXPECT_EQ(left, (std::vector<std::string>{"costume.sav", "costume.sav.bak"})) << "no temporary file left";
        }
    }
}

} // namespace
