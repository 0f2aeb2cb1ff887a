#include "core/files/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileDescriptor.h"
#include "core/files/Prefault.h"

namespace {

// Read and hashed at a time: fits the cache.
constexpr std::size_t kReadBlock = std::size_t(1) << 20;

bool Fail(std::string* why, const std::string& reason)
{
    if (why)
        *why = reason;
    return false;
}

std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string* why,
                   std::uint64_t maxBytes, FileStamp* stamp)
{
    if (stamp)
        *stamp = FileStamp{};
    const std::string name = path.u8string();
    const FileDescriptor file(OpenForReadingWithoutBlocking(path));
    if (file.Get() < 0)
        return Fail(why, "Cannot open " + name + ": " + std::strerror(errno));

    struct stat info;
    if (::fstat(file.Get(), &info) != 0)
        return Fail(why, "Cannot read " + name + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Fail(why, "Cannot read " + name + ": it is " + KindOf(info.st_mode) + ", not a regular file");
    if (stamp) {
        // Until the content is read whole, size and time are all it can tell.
        *stamp = StampFromStatus(info);
        stamp->contentHash = ContentHash::kUnreadable;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes)
        return Fail(why, "Cannot read " + name + ": the file is " + ReadableSize(size) + " (" +
                             std::to_string(size) + " bytes), larger than the limit of " + ReadableSize(maxBytes));

    // One buffer, with spare room so that the text is parsed where it lies,
    // not copied again. Its pages are backed in one call, huge ones where the
    // system gives them, before it is filled. The file is read a block at a
    // time into a small buffer that stays in the cache, where it is hashed
    // for the stamp, then appended: filling the big buffer once, and not
    // zeroing it first.
    std::string content;
    content.reserve(static_cast<std::size_t>(size) + kReadSpareBytes);
    PrefaultBigBuffer(content.data(), static_cast<std::size_t>(size) + kReadSpareBytes);
    std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadBlock)));
    ContentHash hash;
    std::size_t hashed = 0;
    // Only as far as fstat said: a file that grew since is read up to there.
    while (content.size() < size) {
        const ssize_t got = ::read(file.Get(), block.data(), std::min(block.size(), size - content.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Fail(why, "Cannot read " + name + ": " + std::strerror(errno));
        }
        if (got == 0)
            break; // shrunk since fstat: keep what is there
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
