// The writer against real faults: each save runs in a child process with a
// preloaded library that makes write, fsync or rename fail, or is killed
// while it writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Fixtures.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Returns the sorted names of the folder's direct entries, so that a listing compares the same
// whatever the directory order. Any leftover temporary file would show up in it.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Starts the save tool with the fault library preloaded and the given settings.
pid_t StartSave(const fs::path& target, const fs::path& newBytes, const std::map<std::string, std::string>& faults,
                bool withCopy = false)
{
    // The child gets a copy of this process's environment, followed by the preload and fault
    // settings. envp points into env's strings, so env has to outlive the spawn.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // LD_PRELOAD makes the dynamic linker load this library before the others, so its versions of
    // the intercepted calls take effect in the tool.
    env.push_back(std::string("LD_PRELOAD=") + FAULT_LIBRARY);
    // A sanitizer build wants its runtime first; the fault library goes first here.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    // Each fault setting is passed as a NAME=value string, appended after the inherited variables.
    for (const auto& [name, value] : faults)
        env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {SAFE_WRITE_TOOL, target.string(), newBytes.string()};
    if (withCopy)
        args.push_back("with-copy");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno. Any failure here gives -1,
    // which the kill test rejects with ASSERT_GT.
    if (posix_spawn(&pid, SAFE_WRITE_TOOL, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Blocks until the child ends and returns the raw wait status.
int WaitFor(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Returns the exit code of a normal exit, or -1 when the child ended by a signal, so a crash can
// never match an expected exit code.
int SaveExitCode(const fs::path& target, const fs::path& newBytes, const std::map<std::string, std::string>& faults,
                 bool withCopy = false)
{
    const int status = WaitFor(StartSave(target, newBytes, faults, withCopy));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Fills the buffer deterministically, cycling through 61 byte values starting from seed. A block
// shifted by a power-of-two offset, such as a misplaced chunk, no longer matches, because 61
// divides no power of two.
std::string Pattern(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i % 61);
    return bytes;
}

// Holds the intercepted call to fail and the errno it fails with. For writes it also holds the
// number of bytes that still get through first. All three reach the child as environment strings.
struct FaultCase
{
    const char* call;
    int error;
    const char* after; // bytes a write still takes before failing
};

TEST(SafeWriteFaults, FailureBeforeTheRenameLeavesTheOldFileAndNoTemporary)
{
    const std::string oldBytes = Pattern(300000, 'a');
    // Every one of these faults strikes before the rename completes, so exit code 2 means nothing
    // was replaced. With 70000, part of the new data reaches the temporary file before the write
    // fails.
    const FaultCase cases[] = {
        {"write", ENOSPC, "0"},    {"write", EIO, "0"},   {"write", ENOSPC, "70000"},
        {"fsync", ENOSPC, "0"},    {"fsync", EIO, "0"},   {"rename", ENOSPC, "0"},
        {"rename", EIO, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " errno " + std::to_string(c.error) + " after " + c.after);
        TempDir dir;
        const fs::path target = dir.Write("costume.sav", oldBytes);
        const fs::path newBytes = dir.Write("input/new", Pattern(200000, 'A'));
        // The target is given an unusual mode so the test can show that a failed save leaves its
        // permissions alone.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

        const std::map<std::string, std::string> faults = {
            {"FAULT_CALL", c.call}, {"FAULT_ERRNO", std::to_string(c.error)}, {"FAULT_AFTER", c.after}};
        EXPECT_EQ(SaveExitCode(target, newBytes, faults), 2);
        EXPECT_TRUE(ReadAll(target) == oldBytes) << "the target changed";
        // Only the target and the input folder may remain, which means the tool removed its
        // temporary file after each failure.
        EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"costume.sav", "input"}));
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
}

TEST(SafeWriteFaults, FailureWithNoFileLeavesNoFile)
{
    TempDir dir;
    const fs::path newBytes = dir.Write("input/new", Pattern(1000, 'A'));
    // With no existing target, a failed write must leave neither a partial costume.sav nor a
    // temporary file.
    EXPECT_EQ(SaveExitCode(dir.Path() / "costume.sav", newBytes, {{"FAULT_CALL", "write"}, {"FAULT_ERRNO", "28"}}), 2);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"input"}));
}

TEST(SafeWriteFaults, FailedSafetyCopyLeavesTheTargetAlone)
{
    // With with-copy set, the copy or its flush fails while the safety copy is being made. The
    // save then stops with exit code 2 before touching the target, and leaves no .bak and no
    // temporary file behind.
    for (const char* call : {"copy", "fsync"}) {
        SCOPED_TRACE(call);
        TempDir dir;
        const fs::path target = dir.Write("costume.sav", "old");
        const fs::path newBytes = dir.Write("input/new", "new");
        EXPECT_EQ(SaveExitCode(target, newBytes, {{"FAULT_CALL", call}, {"FAULT_ERRNO", "5"}}, true), 2);
        EXPECT_EQ(ReadAll(target), "old");
        EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"costume.sav", "input"}));
    }
}

TEST(SafeWriteFaults, FolderFlushFailingAfterTheRenameIsReported)
{
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", "old");
    const fs::path newBytes = dir.Write("input/new", "new");
    const fs::path report = dir.Path() / "input/report";
    // The tool reports on stderr; keep it to read the reason.
    const int saved = dup(STDERR_FILENO);
    const int file = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    // dirfsync fails the flush of the folder after the rename has happened. The file already holds
    // the new content, so exit code 1 reports a save that replaced the file but may not be durable
    // yet.
    const int code = SaveExitCode(target, newBytes, {{"FAULT_CALL", "dirfsync"}, {"FAULT_ERRNO", "5"}});
    dup2(saved, STDERR_FILENO);
    ::close(file);
    ::close(saved);
    EXPECT_EQ(code, 1) << "replaced, but not a success";
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_NE(ReadAll(report).find("may not be on disk yet: Input/output error"), std::string::npos) << ReadAll(report);
}

TEST(SafeWriteFaults, KilledSaveLeavesTheOldOrTheNewFile)
{
    // The old and new contents differ in both size and pattern, so any torn mix of the two fails
    // both comparisons.
    const std::string oldBytes = Pattern(4 << 20, 'a');
    const std::string newContent = Pattern(6 << 20, 'A');
    TempDir dir;
    const fs::path target = dir.Write("costume.sav", oldBytes);
    const fs::path newBytes = dir.Write("input/new", newContent);
    // Writes of 256 KiB with a pause before each: the save takes about 50 ms,
    // and the kills land all through it.
    const std::map<std::string, std::string> slow = {{"SLOW_CHUNK", "262144"}, {"SLOW_PAUSE_US", "2000"}};
    // How long a whole save takes here (the flush to disk varies by machine);
    // the kill points are spread over a little more than that.
    const auto start = std::chrono::steady_clock::now();
    // A first run that is not killed measures how long a whole save takes and shows that it
    // succeeds. The old content is then written back.
    ASSERT_EQ(WaitFor(StartSave(target, newBytes, slow)), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(ReadAll(target) == newContent);
    dir.Write("costume.sav", oldBytes);

    const int points = 40;
    int sawOld = 0, sawNew = 0;
    for (int point = 0; point < points; ++point) {
        const pid_t pid = StartSave(target, newBytes, slow);
        ASSERT_GT(pid, 0);
        // The delay grows in 40 even steps, from 0 up to just under 5/4 of the measured time. For
        // a 50 ms save, point 20 waits 31250 microseconds.
        usleep(static_cast<useconds_t>(whole.count() * 5 / 4 * point / points));
        kill(pid, SIGKILL);
        WaitFor(pid);
        const std::string now = ReadAll(target);
        if (now == oldBytes) {
            ++sawOld;
        } else {
            // Anything other than the old content must be exactly the new content. A truncated or
            // mixed file fails here.
            ASSERT_TRUE(now == newContent) << "kill point " << point << ": " << now.size() << " bytes";
            ++sawNew;
            // The old content is restored so that the next kill point starts from the same state.
            dir.Write("costume.sav", oldBytes);
        }
    }
    // Both outcomes happened, so the kills did land before and after the rename.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

} // namespace
