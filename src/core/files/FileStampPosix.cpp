#include "core/files/FileStamp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/files/FileDescriptor.h"

FileStamp StampFromStatus(const struct stat& info)
{
    FileStamp stamp;
    stamp.present = true;
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    stamp.modifiedNanoseconds =
        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + std::int64_t(info.st_mtim.tv_nsec);
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    return stamp;
}

FileStamp TakeFileStamp(const std::filesystem::path& path)
{
    const FileDescriptor fd(OpenForReadingWithoutBlocking(path));
    if (fd.Get() < 0)
        return FileStamp{};
    return TakeFileStampOfOpenFile(fd.Get());
}

FileStamp TakeFileStampOfOpenFile(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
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
            const ssize_t got = ::read(fd, block.data() + filled, block.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                stamp.contentHash = ContentHash::kUnreadable;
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
