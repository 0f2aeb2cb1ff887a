#include "document/DocumentState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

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

constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;

// FNV-1a, byte by byte so that the block boundaries do not matter: any change
// of content changes it with near certainty, at several hundred MB/s.
std::uint64_t HashMore(std::uint64_t hash, std::string_view bytes)
{
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return hash;
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

FileStamp TakeFileStamp(const std::filesystem::path& path)
{
    FileStamp stamp;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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
    // while it is hashed, which would kill a reader of a mapping.
    std::vector<char> block(1 << 20);
    std::uint64_t hash = kHashStart;
    for (;;) {
        const ssize_t got = ::read(fd.Get(), block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Unreadable content: size and time still tell most changes apart.
            hash = ~std::uint64_t(0);
            break;
        }
        if (got == 0)
            break;
        hash = HashMore(hash, {block.data(), static_cast<std::size_t>(got)});
    }
    stamp.contentHash = hash;
    return stamp;
}
