// What a save keeps and what it cleans up: the file's owner and group, the
// folder free of leftovers of killed saves, and a plain word when the folder
// allows no new file at all.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/SaveBackup.h"
#include "core/files/TemporaryFile.h"
#include "support/Fixtures.h"
#include "support/OtherUser.h"

namespace fs = std::filesystem;

namespace {

// Uses lstat, so a symbolic link is reported as itself. A failure is recorded as a test failure
// and returns the zeroed struct.
struct stat Status(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Sets both the access and modification times back by the given number of seconds. When the path
// is a link, the link itself is changed, so the stale-age check sees the entry as old.
void Age(const fs::path& path, std::chrono::seconds by)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= by.count();
    const struct timespec times[2] = {now, now};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}


TEST(SafeWriteKeeps, OwnerAndGroupOfTheFileAndItsCopy)
{
    const std::optional<UserIds> nobody = NobodyIds();
    // Only root can give a file to another user, so the test skips anywhere else.
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and the user nobody";
    const uid_t uid = nobody->uid;
    const gid_t gid = nobody->gid;
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", "player's");
    ASSERT_EQ(::chown(target.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    bool made = false;
    const SafeWriteResult result = SaveWithSafetyCopy(target, "edited by root", made);
    ASSERT_TRUE(result.ok) << result.error;
    // An empty notice means the owner was kept, so there is nothing to report.
    EXPECT_EQ(result.ownerNotice, "");
    // Root wrote both files, yet the replaced file and its .bak copy must both carry nobody's
    // owner and group and the 0640 mode.
    for (const fs::path& file : {target, fs::path(target.string() + ".bak")}) {
        SCOPED_TRACE(file);
        const struct stat info = Status(file);
        EXPECT_EQ(info.st_uid, uid);
        EXPECT_EQ(info.st_gid, gid);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(ReadAll(target), "edited by root");
}

TEST(SafeWriteKeeps, AnOwnerThatCannotBeKeptIsReported)
{
    unsigned uid, gid;
    if (!CanRunAsNobody(uid, gid))
        GTEST_SKIP() << "needs root, runuser and the user nobody";
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", "root's, writable by all");
    const fs::path input = dir.Write("new", "written by nobody");
    const fs::path report = dir.Path() / "report";
    // The folder and the target are open to all users. nobody can therefore create a file beside
    // the target and rename it over root's file, but cannot give the result back to root.
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(target, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::permissions(input, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const int status = RunProgram({SAFE_WRITE_TOOL, target.string(), input.string()}, report, {}, true);
    // Exit code 0: the content was replaced, and the change of owner appears only as a notice in
    // the report.
    ASSERT_EQ(status, 0) << ReadAll(report);
    EXPECT_EQ(ReadAll(target), "written by nobody");
    EXPECT_EQ(Status(target).st_uid, uid);
    // The old group is printed by name. When group 0 has no name, the number 0 is used instead.
    const std::string root = ::getgrgid(0) ? ::getgrgid(0)->gr_name : "0";
    EXPECT_NE(ReadAll(report).find("notice=the file now belongs to nobody:" + std::string(::getgrgid(gid)->gr_name) +
                                   " (was root:" + root + ")"),
              std::string::npos)
        << ReadAll(report);
}

// In a sticky folder (like /tmp) another user may write root's file but not
// replace it: the save is refused before anything is written, and no safety
// copy stays behind.
TEST(SafeWriteKeeps, ASaveTheStickyFolderRefusesLeavesNoCopy)
{
    unsigned uid, gid;
    if (!CanRunAsNobody(uid, gid))
        GTEST_SKIP() << "needs root, runuser and the user nobody";
    // The test runs once with the safety copy and once without. The refusal must come before any
    // copy is made, so neither run leaves an extra file.
    for (const bool withCopy : {true, false}) {
        SCOPED_TRACE(withCopy ? "with the safety copy" : "alone");
        TempDir dir;
        const fs::path folder = dir.Path() / "shared";
        const fs::path target = dir.Write("shared/costume.sav", "root's, writable by all");
        const fs::path input = dir.Write("new", "written by nobody");
        const fs::path report = dir.Path() / "report";
        fs::permissions(dir.Path(), fs::perms::all);
        // The sticky bit lets only the owner of the entry or of the folder rename over it or
        // delete it. nobody may write root's file in place but cannot replace it.
        fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        fs::permissions(input, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        std::vector<std::string> args = {SAFE_WRITE_TOOL, target.string(), input.string()};
        if (withCopy)
            args.push_back("with-copy");
        // Exit code 2 means nothing was replaced.
        EXPECT_EQ(RunProgram(args, report, {}, true), 2) << ReadAll(report);
        EXPECT_NE(ReadAll(report).find("lets only the file's owner (root) replace it"), std::string::npos)
            << ReadAll(report);
        EXPECT_EQ(ReadAll(target), "root's, writable by all");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"costume.sav"});
    }
}

TEST(SafeWriteKeeps, LeftoversOfKilledSavesAreRemovedByTheNextSave)
{
    // A temporary name is a leading dot, the target name, a dot, one or more digits, then .tmp. An
    // empty or non-numeric middle, a missing leading dot or a different target name does not
    // match.
    EXPECT_TRUE(IsTemporaryNameOf(".costume.sav.123.tmp", "costume.sav"));
    EXPECT_FALSE(IsTemporaryNameOf(".costume.sav..tmp", "costume.sav"));
    EXPECT_FALSE(IsTemporaryNameOf(".costume.sav.12a.tmp", "costume.sav"));
    EXPECT_FALSE(IsTemporaryNameOf("costume.sav.123.tmp", "costume.sav"));
    EXPECT_FALSE(IsTemporaryNameOf(".costume.sav.123.tmp", "costume"));

    // The age is set one minute past kStaleTemporaryAge, so each aged entry is clearly beyond the
    // threshold.
    const auto old = kStaleTemporaryAge + std::chrono::minutes(1);
    const std::optional<UserIds> nobodyIds = NobodyIds();
    // Without root, an entry cannot be given to nobody. That case is then created as this user's
    // own file and skipped when the results are checked.
    const bool canChown = ::geteuid() == 0 && nobodyIds;
    const uid_t nobody = nobodyIds ? nobodyIds->uid : 0;
    const gid_t nogroup = nobodyIds ? nobodyIds->gid : 0;
    struct Case
    {
        const char* name;
        const char* what;
        bool removed;
    };
    // Of these entries, only old plain files named for this target or for its safety copy are
    // removed. Fresh files, locked files, links, folders, other users' files, other targets and
    // non-numeric names all stay.
    const Case cases[] = {
        {".costume.sav.1234.tmp", "old", true},
        {".costume.sav.bak.99.tmp", "old", true}, // the safety copy's
        {".costume.sav.55.tmp", "fresh", false},
        {".costume.sav.56.tmp", "old, still locked by its writer", false},
        {".costume.sav.57.tmp", "old link", false},
        {".costume.sav.58.tmp", "old folder", false},
        {".costume.sav.59.tmp", "old, another user's", false},
        {".other.sav.60.tmp", "old, of another file", false},
        {".costume.sav.x.tmp", "old, not our naming", false},
    };
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", "before");
    const fs::path outside = dir.Write("outside/precious", "precious");
    int lockFd = -1;
    for (const Case& c : cases) {
        const fs::path path = dir.Path() / c.name;
        const std::string what = c.what;
        // The link points at a file outside the folder, which must stay intact, so cleanup must
        // not follow links.
        if (what == "old link")
            fs::create_symlink(outside, path);
        else if (what == "old folder")
            fs::create_directory(path);
        else
            dir.Write(c.name, "leftover");
        if (what == "old, another user's" && canChown)
            ASSERT_EQ(::lchown(path.c_str(), nobody, nogroup), 0);
        if (what == "old, still locked by its writer") {
            // The exclusive flock held by this process stands for a writer that is still running.
            // The descriptor is closed only after the save has run.
            lockFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
        }
        if (what != "fresh")
            Age(path, old);
    }

    bool made = false;
    const SafeWriteResult result = SaveWithSafetyCopy(target, "after", made);
    ASSERT_TRUE(result.ok) << result.error;
    ::close(lockFd);
    for (const Case& c : cases) {
        if (std::string(c.what) == "old, another user's" && !canChown)
            continue;
        // symlink_status makes a link count as present on its own terms, without following it.
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.Path() / c.name)), !c.removed) << c.name << ": " << c.what;
    }
    EXPECT_EQ(ReadAll(outside), "precious");
    EXPECT_EQ(ReadAll(target), "after");
    // The safety copy holds the content from before the save.
    EXPECT_EQ(ReadAll(dir.Path() / "costume.sav.bak"), "before");
}

TEST(SafeWriteKeeps, AFolderThatAllowsNoNewFileIsNamedAsTheReason)
{
    TempDir dir;
    const fs::path folder = dir.Path() / "profile";
    const fs::path target = dir.Write("profile/costume.sav", "the game's");
    // Permissions do not stop root; the immutable flag does.
    const bool immutable = ::geteuid() == 0 && SetImmutable(folder, true);
    if (!immutable)
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // This probe checks that the folder really refuses new files. If neither method works here,
    // the test skips.
    const bool refuses = ::open((folder / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600) < 0;
    if (!refuses) {
        fs::remove(folder / "probe");
        GTEST_SKIP() << "cannot make a folder refuse new files here";
    }
    // The file itself is still writable, so the save can fail only because it needs to create a
    // new file in the folder.
    ASSERT_EQ(::access(target.c_str(), W_OK), 0) << "the file itself stays writable";

    bool made = false;
    const SafeWriteResult result = SaveWithSafetyCopy(target, "the editor's", made);
    // The folder is made writable again before any check, so that TempDir can remove it
    // afterwards.
    if (immutable)
        SetImmutable(folder, false);
    else
        fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.replaced);
    EXPECT_TRUE(result.folderRefused);
    EXPECT_NE(result.error.find("The folder does not allow creating files"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("The file was left unchanged."), std::string::npos) << result.error;
    // No safety copy is mentioned, since none was attempted. made stays false, and the folder
    // holds only the target.
    EXPECT_EQ(result.error.find("safety copy"), std::string::npos) << result.error;
    EXPECT_EQ(ReadAll(target), "the game's");
    EXPECT_FALSE(made);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
