/*
 * Stamps a file by its status and a hash of its content, and compares stamps. TakeFileStamp opens
 * without blocking, refuses anything but a regular file, takes size and modification time from
 * fstat, then streams the content through ContentHash in fixed blocks. ContentHash folds whole
 * 32-byte blocks into four lanes and leftover bytes into a tail, and Value mixes in the total
 * length.
 */
#include "document/FileStamp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "document/FileDescriptor.h"

bool FileStamp::operator==(const FileStamp& other) const
{
    if (present != other.present)
        return false;
    // Two absent stamps are equal whatever their other fields hold.
    if (!present)
        return true;
    return size == other.size && modifiedNanoseconds == other.modifiedNanoseconds &&
           contentHash == other.contentHash;
}

namespace {

std::uint64_t Load(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word)
{
    lane ^= word * 0x9e3779b97f4a7c15ull;
    lane = (lane << 29) | (lane >> 35);
    return lane * 0xbf58476d1ce4e5b9ull;
}

} // namespace

void ContentHash::Add(const char* data, std::size_t size)
{
    static_assert(kBlockAlignment == 32, "one round takes four 64-bit lanes");
    std::size_t i = 0;
    for (; i + kBlockAlignment <= size; i += kBlockAlignment)
        for (int lane = 0; lane < 4; ++lane)
            m_lanes[lane] = Mix(m_lanes[lane], Load(data + i + 8 * lane));
    // Bytes past the last whole 32-byte block go one at a time into the tail, so the hash depends
    // on how the data is split across calls.
    for (; i < size; ++i)
        m_tail = (m_tail ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
    m_length += size;
}

std::uint64_t ContentHash::Value() const
{
    std::uint64_t value = m_length;
    for (const std::uint64_t lane : m_lanes)
        value = Mix(value, lane);
    return Mix(value, m_tail);
}

FileStamp StampFromStatus(const struct stat& info)
{
    FileStamp stamp;
    // contentHash stays zero here; TakeFileStamp fills it in.
    stamp.present = true;
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    stamp.modifiedNanoseconds =
        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + std::int64_t(info.st_mtim.tv_nsec);
    return stamp;
}

FileStamp TakeFileStamp(const std::filesystem::path& path)
{
    const FileDescriptor fd(OpenForReadingWithoutBlocking(path));
    if (fd.Get() < 0)
        return FileStamp{};
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileStamp{};

    FileStamp stamp = StampFromStatus(info);
    // Read in small blocks rather than mapped: the game may truncate the file
    // while it is hashed, which would kill a reader of a mapping. Each block
    // is filled whole, so the hash does not depend on how reads split.
    std::vector<char> block(1 << 20);
    ContentHash hash;
    for (;;) {
        std::size_t filled = 0;
        while (filled < block.size()) {
            const ssize_t got = ::read(fd.Get(), block.data() + filled, block.size() - filled);
            // An interrupted read is retried rather than treated as an error.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // A failed read keeps the size and time but marks the content unreadable.
                stamp.contentHash = ContentHash::kUnreadable;
                return stamp;
            }
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        hash.Add(block.data(), filled);
        // A short block means end of file was reached.
        if (filled < block.size())
            break;
    }
    stamp.contentHash = hash.Value();
    return stamp;
}
