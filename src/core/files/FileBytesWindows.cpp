#include "core/files/FileBytes.h"

#include <algorithm>
#include <vector>

#include "core/files/Prefault.h"
#include "core/files/WindowsCalls.h"

namespace {

constexpr std::size_t kReadBlock = std::size_t(1) << 20;

bool Fail(std::string* why, const std::string& reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string* why,
                   std::uint64_t maxBytes, FileStamp* stamp)
{
    if (stamp)
        *stamp = FileStamp{};
    const std::string name = path.u8string();
    // A folder cannot be opened as a file; say what it is instead.
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(why, "Cannot read " + name + ": it is a folder, not a regular file");
    const Handle file(OpenSharedForReading(path));
    if (!file.Valid())
        return Fail(why, "Cannot open " + name + ": " + ErrorText(::GetLastError()));
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK)
        return Fail(why, "Cannot read " + name + ": it is a device, not a regular file");
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.Get(), &info))
        return Fail(why, "Cannot read " + name + ": " + ErrorText(::GetLastError()));
    const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (stamp) {
        stamp->present = true;
        stamp->size = size;
        stamp->modifiedNanoseconds = NanosecondsSinceEpoch(info.ftLastWriteTime);
        stamp->contentHash = ContentHash::kUnreadable;
    }
    if (size > maxBytes)
        return Fail(why, "Cannot read " + name + ": the file is " + ReadableSize(size) + " (" +
                             std::to_string(size) + " bytes), larger than the limit of " + ReadableSize(maxBytes));

    // As on Linux: one buffer with spare room, filled once through a small
    // block that is hashed on the way.
    std::string content;
    content.reserve(static_cast<std::size_t>(size) + kReadSpareBytes);
    PrefaultBigBuffer(content.data(), static_cast<std::size_t>(size) + kReadSpareBytes);
    std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadBlock)));
    ContentHash hash;
    std::size_t hashed = 0;
    while (content.size() < size) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(block.size(), size - content.size()));
        if (!::ReadFile(file.Get(), block.data(), want, &got, nullptr))
            return Fail(why, "Cannot read " + name + ": " + ErrorText(::GetLastError()));
        if (got == 0)
            break; // shrunk since it was measured: keep what is there
        content.append(block.data(), got);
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
