/*
 * Stamps an open handle only if it is a disk file and not a folder. Size and time come from its
 * information, identity from the volume serial and file index, and the content is hashed in 1 MiB
 * blocks. TakeFileStamp opens the path itself; TakeFileStampOfOpenFile uses the handle behind a C
 * descriptor and leaves it open.
 */
#include "core/files/FileStamp.h"

#include <io.h>

#include <vector>

#include "core/files/WindowsCalls.h"

namespace {
FileStamp StampOfHandle(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (file == INVALID_HANDLE_VALUE || ::GetFileType(file) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileStamp{};
    FileStamp stamp = StampOfInformation(info);
    // The volume and the file's index on it: Windows' device and inode.
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // Each block is filled whole, so the hash does not depend on how reads split.
    std::vector<char> block(1 << 20);
    ContentHash hash;
    for (;;) {
        std::size_t filled = 0;
        while (filled < block.size()) {
            DWORD got = 0;
            if (!::ReadFile(file, block.data() + filled, static_cast<DWORD>(block.size() - filled), &got,
                            nullptr)) {
                stamp.contentHash = ContentHash::kUnreadable;
                return stamp;
            }
            if (got == 0)
                break;
            filled += got;
        }
        hash.Add(block.data(), filled);
        // A block shorter than 1 MiB means end of file. A file of exactly 2 MiB ends with an empty
        // Add after two full blocks.
        if (filled < block.size())
            break;
    }
    stamp.contentHash = hash.Value();
    return stamp;
}
} // namespace

FileStamp TakeFileStamp(const std::filesystem::path& path)
{
    const Handle file(OpenSharedForReading(path));
    return file.Valid() ? StampOfHandle(file.Get()) : FileStamp{};
}

FileStamp TakeFileStampOfOpenFile(int fd)
{
    return StampOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
}
