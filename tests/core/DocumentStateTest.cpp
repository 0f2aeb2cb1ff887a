/*
 * Tests DocumentState's change flag and its check of a FileStamp against the file on disk. It also
 * tests how TakeFileStamp treats FIFOs, directories, missing files and symlinks, and DecideDrop's
 * choice of action from the dropped paths, the place of the drop and whether a slot is shown.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentState.h"
#include "document/DroppedFiles.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

// Gives the file this modification time, so a test can rewrite it without
// moving its time (as a fast second write within one clock tick would).
void SetModified(const fs::path& path, const FileStamp& like)
{
    struct timespec times[2];
    // Both the access and modification times are set from the stamp's nanoseconds: 1500000000
    // gives 1 s and 500000000 ns. A flag of 0 makes utimensat follow symlinks.
    times[0].tv_sec = times[1].tv_sec = like.modifiedNanoseconds / 1000000000;
    times[0].tv_nsec = times[1].tv_nsec = like.modifiedNanoseconds % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DocumentStateTest, ChangesAreClearedOnlyWhenTheDocumentMatchesItsFile)
{
    DocumentState state;
    EXPECT_FALSE(state.HasChanges());
    state.MarkChanged();
    // Marks do not stack: one MatchesFile clears both.
    state.MarkChanged();
    EXPECT_TRUE(state.HasChanges());
    state.MatchesFile(FileStamp{});
    EXPECT_FALSE(state.HasChanges());
}

TEST(DocumentStateTest, TellsWhenAnotherProgramChangedTheFile)
{
    TempDir dir;
    const fs::path file = dir.Write("costume.sav", "0123456789");
    DocumentState state;
    state.MatchesFile(TakeFileStamp(file));
    EXPECT_FALSE(state.ChangedOnDisk(TakeFileStamp(file)));

    // Taken after MatchesFile, so each case below can put the file's time back to this value after
    // rewriting it.
    const FileStamp original = TakeFileStamp(file);
    struct Case
    {
        const char* what;
        std::string content;
        bool keepTime;
    };
    const Case cases[] = {
        {"same size, same time, other content", "0123456780", true},
        {"other size, same time", "01234", true},
        {"same content, other time", "0123456789", false},
    };
    for (const Case& c : cases) {
        dir.Write("costume.sav", c.content);
        if (c.keepTime)
            SetModified(file, original);
        else
            SetModified(file, FileStamp{true, 0, original.modifiedNanoseconds + 1500000000, 0});
        // The first case keeps both size and time, so ChangedOnDisk has to see more than those two
        // to report it.
        EXPECT_TRUE(state.ChangedOnDisk(TakeFileStamp(file))) << c.what;
    }

    // Written back exactly as it was, the file is the known one again.
    dir.Write("costume.sav", "0123456789");
    SetModified(file, original);
    EXPECT_FALSE(state.ChangedOnDisk(TakeFileStamp(file)));

    fs::remove(file);
    EXPECT_TRUE(state.ChangedOnDisk(TakeFileStamp(file))) << "vanished";
}

TEST(DocumentStateTest, AFileThatAppearsCountsAsChanged)
{
    TempDir dir;
    DocumentState state;
    // The stamp of a missing file is remembered. A later missing stamp matches it, and the file
    // appearing counts as a change.
    state.MatchesFile(TakeFileStamp(dir.Path() / "costume.sav"));
    EXPECT_FALSE(state.ChangedOnDisk(TakeFileStamp(dir.Path() / "costume.sav")));
    dir.Write("costume.sav", "{}");
    EXPECT_TRUE(state.ChangedOnDisk(TakeFileStamp(dir.Path() / "costume.sav")));
}

TEST(DocumentStateTest, StampingNeverBlocksOnWhatIsNotARegularFile)
{
    TempDir dir;
    const fs::path fifo = dir.Path() / "fifo.sav";
    // A FIFO opened for reading blocks until a writer appears, so this test only finishes if
    // stamping does not open it that way.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(TakeFileStamp(fifo).present);
    // A directory is not present either, like the missing file below.
    EXPECT_FALSE(TakeFileStamp(dir.Path()).present);
    EXPECT_FALSE(TakeFileStamp(dir.Path() / "missing.sav").present);

    const fs::path target = dir.Write("real.sav", "abc");
    fs::create_symlink(target, dir.Path() / "link.sav");
    // A link's stamp equals its target's, so links are followed.
    EXPECT_EQ(TakeFileStamp(dir.Path() / "link.sav"), TakeFileStamp(target));
}

TEST(DroppedFilesTest, DecidesByPlaceAndKind)
{
    struct Case
    {
        std::vector<std::string> paths;
        DropPlace place;
        bool slotShown;
        DropAction action;
    };
    const Case cases[] = {
        {{"/p/costume.sav"}, DropPlace::Window, false, DropAction::OpenMainFile},
        {{"/p/COSTUME.SAV"}, DropPlace::Window, true, DropAction::OpenMainFile},
        {{"/p/costume.sav.bak"}, DropPlace::Window, false, DropAction::OpenMainFile},
        {{"/p/costume.sav"}, DropPlace::Thumbnail, true, DropAction::OpenMainFile},
        {{"/p/costume.sav"}, DropPlace::TransferPage, false, DropAction::OpenImportFile},
        {{"/p/look.png"}, DropPlace::Thumbnail, true, DropAction::OverwriteShownSlot},
        {{"/p/Look.PNG"}, DropPlace::Thumbnail, true, DropAction::OverwriteShownSlot},
        {{"/p/look.png"}, DropPlace::Thumbnail, false, DropAction::Refuse},
        {{"/p/look.png"}, DropPlace::Window, true, DropAction::Refuse},
        {{"/p/look.png"}, DropPlace::TransferPage, true, DropAction::Refuse},
        {{"/p/notes.txt"}, DropPlace::Window, true, DropAction::Refuse},
        {{"/p.sav/notes.txt"}, DropPlace::Window, true, DropAction::Refuse},
        {{"/p/look.png.txt"}, DropPlace::Thumbnail, true, DropAction::Refuse},
        {{"/p/a.sav", "/p/b.sav"}, DropPlace::Window, true, DropAction::Refuse},
        {{}, DropPlace::Window, true, DropAction::Refuse},
    };
    for (const Case& c : cases) {
        const DropDecision d = DecideDrop(c.paths, c.place, c.slotShown);
        const std::string what = c.paths.empty() ? "(none)" : c.paths.front();
        EXPECT_EQ(d.action, c.action) << what << " at place " << int(c.place);
        // A refusal carries a reason and an empty path. Any other decision names the first dropped
        // path.
        if (d.action == DropAction::Refuse) {
            EXPECT_FALSE(d.reason.empty()) << what;
            EXPECT_TRUE(d.path.empty()) << what;
        } else {
            EXPECT_EQ(d.path, c.paths.front());
        }
    }
}

}  // namespace
