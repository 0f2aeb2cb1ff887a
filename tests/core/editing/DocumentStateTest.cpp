/*
 * Checks the bookkeeping behind saving. DocumentState holds a changed flag that only MatchesFile
 * clears. It tells whether another program changed the file by comparing the stamp it recorded
 * with a fresh TakeFileStamp. Stamps are shown to catch a change in presence, size, modification
 * time or content, and ReadFileBytes must produce the same stamp while reading. ContentHash is
 * checked to depend on the bytes alone, and DecideDrop is checked for which dropped paths open a
 * file, overwrite a slot or are refused.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/editing/DocumentState.h"
#include "core/files/FileBytes.h"
#include "core/editing/DroppedFiles.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

// Gives the file this modification time, so a test can rewrite it without
// moving its time (as a fast second write within one clock tick would).
void SetModified(const fs::path& path, const FileStamp& like)
{
    // Sets access and modification times alike from the stamp's nanoseconds; 1500000000 ns, for
    // example, splits into 1 s and 500000000 ns. Flag 0 follows a symbolic link.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = like.modifiedNanoseconds / 1000000000;
    times[0].tv_nsec = times[1].tv_nsec = like.modifiedNanoseconds % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DocumentStateTest, ChangesAreClearedOnlyWhenTheDocumentMatchesItsFile)
{
    DocumentState state;
    EXPECT_FALSE(state.HasChanges());
    // Two marks need only one match to clear, so it is a flag, not a count.
    state.MarkChanged();
    state.MarkChanged();
    EXPECT_TRUE(state.HasChanges());
    // An empty stamp is enough to clear it.
    state.MatchesFile(FileStamp{});
    EXPECT_FALSE(state.HasChanges());
}

TEST(DocumentStateTest, TellsWhenAnotherProgramChangedTheFile)
{
    TempDir dir;
    const fs::path file = dir.Write("costume.sav", "0123456789");
    DocumentState state;
    state.MatchesFile(TakeFileStamp(file));
    // The file just stamped is not reported as changed.
    EXPECT_FALSE(state.ChangedOnDisk(TakeFileStamp(file)));

    const FileStamp original = TakeFileStamp(file);
    struct Case
    {
        const char* what;
        std::string content;
        bool keepTime;
    };
    // Every write moves the time, so keepTime puts the original time back and leaves only size or
    // content different. The third case moves the time by 1.5 s with the same bytes, showing that
    // time alone counts.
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
        EXPECT_TRUE(state.ChangedOnDisk(TakeFileStamp(file))) << c.what;
    }

    // Written back exactly as it was, the file is the known one again.
    dir.Write("costume.sav", "0123456789");
    SetModified(file, original);
    // The check compares values, not whether the file was ever touched.
    EXPECT_FALSE(state.ChangedOnDisk(TakeFileStamp(file)));

    fs::remove(file);
    EXPECT_TRUE(state.ChangedOnDisk(TakeFileStamp(file))) << "vanished";
}

TEST(DocumentStateTest, AFileThatAppearsCountsAsChanged)
{
    TempDir dir;
    DocumentState state;
    // A missing file is recorded as absent, and absent against absent is no change.
    state.MatchesFile(TakeFileStamp(dir.Path() / "costume.sav"));
    EXPECT_FALSE(state.ChangedOnDisk(TakeFileStamp(dir.Path() / "costume.sav")));
    dir.Write("costume.sav", "{}");
    EXPECT_TRUE(state.ChangedOnDisk(TakeFileStamp(dir.Path() / "costume.sav")));
}

TEST(DocumentStateTest, StampingNeverBlocksOnWhatIsNotARegularFile)
{
    TempDir dir;
    const fs::path fifo = dir.Path() / "fifo.sav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each call returns with present false; a fifo opened for reading would wait for a writer.
    EXPECT_FALSE(TakeFileStamp(fifo).present);
    EXPECT_FALSE(TakeFileStamp(dir.Path()).present);
    EXPECT_FALSE(TakeFileStamp(dir.Path() / "missing.sav").present);

    const fs::path target = dir.Write("real.sav", "abc");
    fs::create_symlink(target, dir.Path() / "link.sav");
    // A symbolic link is stamped as the file it points to.
    EXPECT_EQ(TakeFileStamp(dir.Path() / "link.sav"), TakeFileStamp(target));
}

TEST(DocumentStateTest, ContentHashDependsOnTheBytesAlone)
{
    std::string bytes(5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + i / 7);
    // Feeds the text in pieces of the given size, the last one shorter; 5000 bytes in 64-byte
    // pieces end with 8.
    const auto hashOf = [](const std::string& text, std::size_t piece) {
        ContentHash hash;
        for (std::size_t at = 0; at < text.size(); at += piece)
            hash.Add(text.data() + at, std::min(piece, text.size() - at));
        return hash.Value();
    };
    const std::uint64_t whole = hashOf(bytes, bytes.size());
    // The value must not depend on how the bytes were split.
    for (const std::size_t piece : {std::size_t(64), std::size_t(128), std::size_t(1024), std::size_t(4096)})
        EXPECT_EQ(hashOf(bytes, piece), whole) << piece;

    // One changed byte anywhere (in the first stripe, after a mix, in the
    // tail that fills no stripe) or one byte more or less changes it.
    for (const std::size_t at : {std::size_t(0), std::size_t(63), std::size_t(1030), std::size_t(4999)}) {
        std::string changed = bytes;
        // Flips the lowest bit of that one byte.
        changed[at] ^= 1;
        EXPECT_NE(hashOf(changed, 64), whole) << at;
    }
    EXPECT_NE(hashOf(bytes.substr(0, 4999), 64), whole);
    EXPECT_NE(hashOf(bytes + '\0', 64), whole);
}

TEST(DocumentStateTest, ReadingAFileStampsItAsStampingDoes)
{
    // Opening takes the stamp from the bytes it parses rather than reading
    // the file twice; it must be the stamp a later check compares against.
    TempDir dir;
    // The sizes include empty, either side of 32, and files past one and nine megabytes.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(31), std::size_t(33),
                                   (std::size_t(1) << 20) + 45, (std::size_t(9) << 20) + 7}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
        const fs::path file = dir.Write("costume.sav", content);
        std::string bytes;
        FileStamp stamp;
        ASSERT_TRUE(ReadFileBytes(file, bytes, nullptr, kMaxFileBytes, &stamp));
        EXPECT_EQ(bytes, content);
        EXPECT_TRUE(stamp.present);
        EXPECT_EQ(stamp, TakeFileStamp(file)) << size;
    }

    const fs::path fifo = dir.Path() / "fifo.sav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {fifo, dir.Path() / "missing.sav"}) {
        std::string bytes;
        FileStamp stamp;
        // present is set beforehand, so the test sees the failed read clear it.
        stamp.present = true;
        EXPECT_FALSE(ReadFileBytes(path, bytes, nullptr, kMaxFileBytes, &stamp));
        EXPECT_FALSE(stamp.present) << path;
    }
    // Too large to read: the stamp still tells size and time, never a match
    // with any content.
    const fs::path big = dir.Write("big.sav", "0123456789");
    std::string bytes;
    FileStamp stamp;
    // A cap of 5 bytes is below the file's 10.
    EXPECT_FALSE(ReadFileBytes(big, bytes, nullptr, 5, &stamp));
    EXPECT_TRUE(stamp.present);
    EXPECT_EQ(stamp.size, 10u);
    EXPECT_NE(stamp, TakeFileStamp(big));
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
    // Names match regardless of case, and .sav.bak counts as a main file. A .sav opens the main
    // file at the window or thumbnail and the import on the transfer page. Pictures are taken only
    // on the thumbnail with a slot shown. A directory ending in .sav, a last extension that is not
    // a picture, two files, or none are all refused.
    const Case cases[] = {
        {{"/p/costume.sav"}, DropPlace::Window, false, DropAction::OpenMainFile},
        {{"/p/COSTUME.SAV"}, DropPlace::Window, true, DropAction::OpenMainFile},
        {{"/p/costume.sav.bak"}, DropPlace::Window, false, DropAction::OpenMainFile},
        {{"/p/costume.sav"}, DropPlace::Thumbnail, true, DropAction::OpenMainFile},
        {{"/p/costume.sav"}, DropPlace::TransferPage, false, DropAction::OpenImportFile},
        {{"/p/look.png"}, DropPlace::Thumbnail, true, DropAction::OverwriteShownSlot},
        {{"/p/Look.PNG"}, DropPlace::Thumbnail, true, DropAction::OverwriteShownSlot},
        // what a shared picture may have become reaches the reader, which says so
        {{"/p/look.jpg"}, DropPlace::Thumbnail, true, DropAction::OverwriteShownSlot},
        {{"/p/look.WebP"}, DropPlace::Thumbnail, true, DropAction::OverwriteShownSlot},
        {{"/p/look.heic"}, DropPlace::Window, true, DropAction::Refuse},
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
        // A refusal carries a reason and no path; any other decision carries the first dropped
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
