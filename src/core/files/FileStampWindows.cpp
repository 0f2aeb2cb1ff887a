#include "core/files/FileStamp.h"

#include <vector>

#include "core/files/WindowsCalls.h"

FileStamp TakeFileStamp(const std::filesystem::path& path)
{
    const Handle file(OpenSharedForReading(path));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileStamp{};
    FileStamp stamp;
    stamp.present = true;
    stamp.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modifiedNanoseconds = NanosecondsSinceEpoch(info.ftLastWriteTime);
    // Each block is filled whole, so the hash does not depend on how reads split.
    std::vector<char> block(1 << 20);
    ContentHash hash;
    for (;;) {
        std::size_t filled = 0;
        while (filled < block.size()) {
            DWORD got = 0;
            if (!::ReadFile(file.Get(), block.data() + filled, static_cast<DWORD>(block.size() - filled), &got,
                            nullptr)) {
                stamp.contentHash = ContentHash::kUnreadable;
                return stamp;
            }
            if (got == 0)
                break;
            filled += got;
        }
        hash.Add(block.data(), filled);
        if (filled < block.size())
            break;
    }
    stamp.contentHash = hash.Value();
    return stamp;
}
