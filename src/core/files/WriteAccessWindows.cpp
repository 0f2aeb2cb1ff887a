#include "core/files/WriteAccess.h"

#include "core/files/WindowsCalls.h"

bool MayReplaceFile(const std::filesystem::path& target)
{
    const std::wstring path = SystemPath(target);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // Windows' own "read-only" is the owner's wish not to have it changed.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return false;
    // Asking for write access changes nothing; the file's security decides.
    const Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid() || ::GetLastError() != ERROR_ACCESS_DENIED;
}
