/*
 * Reads a path's identity and kind without opening it for data, and lists a folder's entry names
 * up to a cap. The status comes from the volume serial number and file index of an attribute-only
 * handle, with the last write time converted to nanoseconds.
 */
#include "core/files/PathStatus.h"

#include "core/files/WindowsCalls.h"

bool StatusWithoutReading(const std::filesystem::path& path, PathStatus& status)
{
    // No data access is asked for, so nothing is read and nothing waits.
    const Handle file(::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info))
        return false;
    status.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A folder is never a regular file, and neither is a handle that is not on disk, such as a
    // pipe.
    status.regularFile = !status.folder && ::GetFileType(file.Get()) == FILE_TYPE_DISK;
    status.device = info.dwVolumeSerialNumber;
    // The 64-bit index joins its two halves: high 1 and low 5 give 0x100000005.
    status.file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.modifiedNanoseconds = NanosecondsSinceEpoch(info.ftLastWriteTime);
    return true;
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder, std::size_t maxNames)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE listing = ::FindFirstFileExW((SystemPath(folder) + L"\\*").c_str(), FindExInfoBasic, &entry,
                                        FindExSearchNameMatch, nullptr, 0);
    // An unreadable or missing folder gives an empty list, not an error.
    if (listing == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring_view name = entry.cFileName;
        // `continue` in a do-while jumps to the loop condition, so the cap check and the
        // next-entry fetch still run.
        if (name == L"." || name == L"..")
            continue;
        names.push_back(Utf8FromWide(name));
    } while (names.size() < maxNames && ::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    return names;
}
