#include "core/files/FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/files/Prefault.h"
#include "core/files/SystemPrimitives.h"

namespace {

// Read and hashed at a time: fits the cache.
constexpr std::size_t kReadBlock = std::size_t(1) << 20;
// Backed with memory at a time, ahead of the reading: one call per step is
// as cheap as one for the whole buffer, and a read that gives up has not
// backed the rest.
constexpr std::size_t kBackingStep = std::size_t(32) << 20;

bool Fail(std::string* why, const std::string& reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string* why,
                   std::uint64_t maxBytes, FileStamp* stamp, ReadDeadline* deadline)
{
    if (stamp)
        *stamp = FileStamp{};
    const std::string name = path.u8string();
    ReadingFile file(path, name);
    if (!file.Error().empty())
        return Fail(why, file.Error());
    if (stamp) {
        // Until the content is read whole, size and time are all it can tell.
        *stamp = file.Measured();
        stamp->contentHash = ContentHash::kUnreadable;
    }
    const std::uint64_t size = file.Measured().size;
    if (size > maxBytes)
        return Fail(why, "Cannot read " + name + ": the file is " + ReadableSize(size) + " (" +
                             std::to_string(size) + " bytes), larger than the limit of " + ReadableSize(maxBytes));

    // One buffer, with spare room so that the text is parsed where it lies,
    // not copied again. Its pages are backed a few calls at a time, huge ones
    // where the system gives them, before they are filled. The file is read a block at a
    // time into a small buffer that stays in the cache, where it is hashed
    // for the stamp, then appended: filling the big buffer once, and not
    // zeroing it first.
    constexpr std::size_t kAlwaysReadBytes = 16u << 20;
    std::string content;
    const std::size_t capacity = static_cast<std::size_t>(size) + kReadSpareBytes;
    content.reserve(capacity);
    AskForHugePages(content.data(), capacity);
    std::size_t backed = 0;
    std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadBlock)));
    ContentHash hash;
    std::size_t hashed = 0;
    // Only as far as it measured when opened: a file that grew since is read
    // up to there.
    while (content.size() < size) {
        // A small file is always read whole: the bound is for huge ones, and
        // must never cost a player a save that loads in moments.
        if (deadline && content.size() >= kAlwaysReadBytes && std::chrono::steady_clock::now() >= deadline->at) {
            deadline->passed = true;
            return Fail(why, "Cannot read " + name + ": reading it took too long");
        }
        if (content.size() >= backed) {
            const std::size_t step = std::min(kBackingStep, capacity - backed);
            PrefaultForWriting(content.data() + backed, step);
            backed += step;
        }
        std::string reason;
        const std::int64_t got =
            file.Read(block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - content.size())),
                      reason);
        if (got < 0)
            return Fail(why, "Cannot read " + name + ": " + reason);
        if (got == 0)
            break; // shrunk since it was measured: keep what is there
        content.append(block.data(), static_cast<std::size_t>(got));
        if (stamp) {
            const std::size_t whole =
                (content.size() - hashed) / ContentHash::kBlockAlignment * ContentHash::kBlockAlignment;
            hash.Add(content.data() + hashed, whole);
            hashed += whole;
        }
    }
    if (stamp) {
        hash.Add(content.data() + hashed, content.size() - hashed);
        stamp->contentHash = hash.Value();
    }
    bytes = std::move(content);
    return true;
}

bool ReadFileStart(const std::filesystem::path& path, std::size_t count, std::string& bytes, std::string* why)
{
    bytes.clear();
    const std::string name = path.u8string();
    ReadingFile file(path, name);
    if (!file.Error().empty())
        return Fail(why, file.Error());
    std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(count, file.Measured().size)));
    std::size_t filled = 0;
    while (filled < block.size()) {
        std::string reason;
        const std::int64_t got = file.Read(block.data() + filled, block.size() - filled, reason);
        if (got < 0)
            return Fail(why, "Cannot read " + name + ": " + reason);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.assign(block.data(), filled);
    return true;
}

std::string ReadableSize(std::uint64_t bytes)
{
    const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < sizeof units / sizeof *units) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}
