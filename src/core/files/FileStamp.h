#pragma once

// What a file looked like on disk at one moment: enough to tell that another
// program (the game, say) has replaced or rewritten it since the editor read
// or wrote it.

#include <cstddef>
#include <cstdint>
#include <filesystem>

struct FileStamp
{
    // False when no regular file was there (missing, a folder, a FIFO...).
    bool present = false;
    std::uintmax_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t contentHash = 0;
    // Which file it was (device and inode); zero when not known. A file put in
    // place of another by rename is another file even with the same bytes and
    // time, so two known identities must match as well.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp's content hash, fast enough to keep up with reading: eight
// 64-bit lanes that add each word and multiply its halves, mixed every
// kilobyte and at the end. Not for security; any accidental change alters
// it. The value depends only on the bytes as long as every piece but the last
// is a multiple of kBlockAlignment long.
class ContentHash
{
public:
    static constexpr std::size_t kBlockAlignment = 64;

    void Add(const char* data, std::size_t size);
    std::uint64_t Value() const;

    // What a stamp holds when the content could not be read: size and time
    // still tell most changes apart.
    static constexpr std::uint64_t kUnreadable = ~std::uint64_t(0);

private:
    std::uint64_t m_lanes[8] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                                0x082efa98ec4e6c89ull, 0x452821e638d01377ull, 0xbe5466cf34e90c6cull,
                                0xc0ac29b7c97c50ddull, 0x3f84d5b5b5470917ull};
    std::uint64_t m_tail = 0xcbf29ce484222325ull;
    std::uint64_t m_length = 0;
    std::uint64_t m_stripes = 0;
};

// Stamps the file at `path` (symbolic links followed). Never blocks on a path
// that is not a regular file; reads the content through a small buffer.
FileStamp TakeFileStamp(const std::filesystem::path& path);

// Stamps the file open as `fd` (read from its current offset, which should be
// the start): what a path named when it was opened, whatever it names now.
FileStamp TakeFileStampOfOpenFile(int fd);

struct stat;
// The size, time and identity of a stamp, from the file's status.
FileStamp StampFromStatus(const struct stat& info);
