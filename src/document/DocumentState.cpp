#include "document/DocumentState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "document/FileDescriptor.h"

bool FileStamp::operator==(const FileStamp& other) const
{
    if (present != other.present)
        return false;
    if (!present)
        return true;
    return size == other.size && modifiedNanoseconds == other.modifiedNanoseconds &&
           contentHash == other.contentHash;
}

namespace {

// A content hash that keeps up with reading: four independent lanes of
// multiply-rotate over 64-bit words, so a 100 MB save costs tens of
// milliseconds. Not for security; any accidental change alters it.
class ContentHash
{
public:
    // Whole blocks must be multiples of 32 bytes; only the last may not be.
    void Add(const char* data, std::size_t size)
    {
        std::size_t i = 0;
        for (; i + 32 <= size; i += 32)
            for (int lane = 0; lane < 4; ++lane)
                m_lanes[lane] = Mix(m_lanes[lane], Load(data + i + 8 * lane));
        for (; i < size; ++i)
            m_tail = (m_tail ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
        m_length += size;
    }
    std::uint64_t Value() const
    {
        std::uint64_t value = m_length;
        for (const std::uint64_t lane : m_lanes)
            value = Mix(value, lane);
        return Mix(value, m_tail);
    }

private:
    static std::uint64_t Load(const char* p)
    {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    static std::uint64_t Mix(std::uint64_t lane, std::uint64_t word)
    {
        lane ^= word * 0x9e3779b97f4a7c15ull;
        lane = (lane << 29) | (lane >> 35);
        return lane * 0xbf58476d1ce4e5b9ull;
    }

    std::uint64_t m_lanes[4] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                                0x082efa98ec4e6c89ull};
    std::uint64_t m_tail = 0xcbf29ce484222325ull;
    std::uint64_t m_length = 0;
};

}  // namespace

FileStamp TakeFileStamp(const std::filesystem::path& path)
{
    FileStamp stamp;
    const FileDescriptor fd(OpenForReadingWithoutBlocking(path));
    if (fd.Get() < 0)
        return stamp;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;

    stamp.present = true;
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    stamp.modifiedNanoseconds =
        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + std::int64_t(info.st_mtim.tv_nsec);
    // Read in small blocks rather than mapped: the game may truncate the file
    // while it is hashed, which would kill a reader of a mapping. Each block
    // is filled whole, so the hash does not depend on how reads split.
    std::vector<char> block(1 << 20);
    ContentHash hash;
    for (;;) {
        std::size_t filled = 0;
        while (filled < block.size()) {
            const ssize_t got = ::read(fd.Get(), block.data() + filled, block.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // Unreadable content: size and time still tell most changes apart.
                stamp.contentHash = ~std::uint64_t(0);
                return stamp;
            }
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        hash.Add(block.data(), filled);
        if (filled < block.size())
            break;
    }
    stamp.contentHash = hash.Value();
    return stamp;
}
