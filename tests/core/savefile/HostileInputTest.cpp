// Hostile save files through the whole core load (read, both parses, decode),
// each in a child process with a time limit and a memory ceiling, so that a
// fault shows as a failed case instead of a hung or swapping test run.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"
#include "support/Fixtures.h"

// Sanitizers' shadow memory and checks make time and memory figures
// meaningless; those checks are left to plain builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COSTUME_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define COSTUME_UNDER_SANITIZER 1
#endif
#endif

using nlohmann::json;

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

// The core part of opening a file: "accepted", or "refused: " and the reason.
std::string LoadOutcome(const std::filesystem::path& path)
{
    try {
        std::string text, why;
        if (!ReadFileBytes(path, text, &why))
            return "refused: " + why;
        const json outer = ParseJsonText(text);
        if (const auto refusal = FindRefusal(outer))
            return "refused: " + *refusal;
        DecodeCostumeSaveData(outer);
        return "accepted";
    } catch (const std::exception& error) {
        return std::string("refused: ") + error.what();
    }
}

std::uint64_t VirtualMemoryBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

struct ChildResult
{
    std::string outcome;
    bool finished = false;       // exited normally, in time
    std::uint64_t peakBytes = 0; // the child's peak resident memory
};

// Runs LoadOutcome in a child that is killed after `seconds` and cannot grow
// its address space by more than `ceiling` (AddressSanitizer reserves terabytes
// of address space, so under it the peak is only measured).
ChildResult LoadInChild(const std::filesystem::path& path, std::uint64_t ceiling, unsigned seconds = 30)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const std::uint64_t base = VirtualMemoryBytes();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        alarm(seconds);
#ifndef COSTUME_UNDER_SANITIZER
        const rlimit limit{base + ceiling, base + ceiling};
        setrlimit(RLIMIT_AS, &limit);
#endif
        const std::string outcome = LoadOutcome(path);
        for (std::size_t done = 0; done < outcome.size();) {
            const ssize_t wrote = write(fds[1], outcome.data() + done, outcome.size() - done);
            if (wrote <= 0)
                _exit(3);
            done += static_cast<std::size_t>(wrote);
        }
        _exit(0);
    }
    close(fds[1]);
    ChildResult result;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        result.outcome.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.peakBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    return result;
}

std::string ValidText()
{
    return SaveFileText(InnerDocument({{"Player000", CostumeRecord({{"characterKind", 1}})}}));
}

struct HostileCase
{
    const char* name;
    // Makes the fixture at the given path; returns the size it declares.
    std::function<std::uint64_t(const std::filesystem::path&)> make;
    std::string outcome; // "accepted", or a fragment of the refusal
};

std::uint64_t WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return text.size();
}

TEST(HostileSaveFile, EachIsRefusedInTimeWithinItsMemory)
{
    const std::string valid = ValidText();
    const std::string inner = InnerDocument({{"a", CostumeRecord({})}}).dump();
    const HostileCase cases[] = {
        {"valid file", [&](auto& p) { return WriteText(p, valid); }, "accepted"},
        {"missing file", [](auto&) { return 0; }, "No such file or directory"},
        {"named pipe",
         [](auto& p) {
             if (mkfifo(p.c_str(), 0600) != 0)
                 throw std::runtime_error("mkfifo failed");
             return 0;
         },
         "it is a named pipe, not a regular file"},
        {"link to /dev/zero",
         [](auto& p) {
             std::filesystem::create_symlink("/dev/zero", p);
             return 0;
         },
         "it is a device, not a regular file"},
        {"folder",
         [](auto& p) {
             std::filesystem::create_directory(p);
             return 0;
         },
         "it is a folder"},
        {"sparse file over 1 GiB",
         [](auto& p) {
             WriteText(p, "");
             std::filesystem::resize_file(p, kMaxFileBytes + 1);
             return 0; // refused before reading: no memory for it
         },
         "the file is 1.0 GiB (1073741825 bytes), larger than the limit of 1.0 GiB"},
        {"10 MB unterminated string",
         [](auto& p) { return WriteText(p, "{\"keys\":[\"costume\"],\"values\":[\"" + std::string(10 * MiB, 'a')); },
         "invalid string"},
        {"10 MB string broken by a control character",
         [](auto& p) {
             return WriteText(p, "{\"keys\":[\"costume\"],\"values\":[\"" + std::string(5 * MiB, 'a') + "\x01" +
                                     std::string(5 * MiB, 'a') + "\"]}");
         },
         "invalid string"},
        {"NUL and garbage after the outer value",
         [&](auto& p) { return WriteText(p, valid + std::string("\0garbage", 8)); },
         "NUL byte at offset " + std::to_string(valid.size())},
        {"NUL and garbage after the inner value",
         [&](auto& p) {
             return WriteText(p, json{{"keys", {"costume"}}, {"values", {inner + std::string("\0{", 2)}}}.dump());
         },
         "NUL byte at offset " + std::to_string(inner.size())},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.Path() / "costume.sav";
        const std::uint64_t size = c.make(path);
        const std::uint64_t ceiling = 4 * size + 150 * MiB;
        const ChildResult result = LoadInChild(path, ceiling);
        ASSERT_TRUE(result.finished) << "the load hung or crashed";
#ifndef COSTUME_UNDER_SANITIZER
        // AddressSanitizer's redzones and quarantine inflate the peak.
        EXPECT_LT(result.peakBytes, ceiling);
#endif
        if (c.outcome == "accepted") {
            EXPECT_EQ(result.outcome, "accepted");
        } else {
            EXPECT_EQ(result.outcome.rfind("refused: ", 0), 0u) << CutForDisplay(result.outcome);
            EXPECT_NE(result.outcome.find(c.outcome), std::string::npos) << CutForDisplay(result.outcome);
            // What a message box shows of it stays readable.
            EXPECT_LE(CutForDisplay(result.outcome).size(), kMessageLength + 3);
        }
    }
}

TEST(HostileSaveFile, ReadableSizes)
{
    EXPECT_EQ(ReadableSize(0), "0 bytes");
    EXPECT_EQ(ReadableSize(1), "1 byte");
    EXPECT_EQ(ReadableSize(1023), "1023 bytes");
    EXPECT_EQ(ReadableSize(1536), "1.5 KiB");
    EXPECT_EQ(ReadableSize(kMaxFileBytes), "1.0 GiB");
    EXPECT_EQ(ReadableSize(5 * kMaxFileBytes / 2), "2.5 GiB");
}

} // namespace
