#include "core/files/HeldFolder.h"

#include <fcntl.h>
#include <io.h>

#include "core/files/WindowsCalls.h"

namespace {
// Held without delete sharing: while it is open nobody renames or removes the
// folder, so its path keeps naming the folder that was checked.
HANDLE OpenFolderHandle(const std::filesystem::path& path, DWORD flags)
{
    return ::CreateFileW(SystemPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}
} // namespace

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::_close(m_fd);
}

// `fd` is a C runtime descriptor that owns the folder's handle, or -1 with
// m_error set.
HeldFolder::Status HeldFolder::Opened(int fd)
{
    if (m_fd >= 0)
        ::_close(m_fd);
    m_fd = fd;
    if (fd >= 0)
        return Status::Open;
    if (m_error == ENOENT)
        return Status::Missing;
    if (m_error == ENOTDIR)
        return Status::NotAFolder;
    return Status::Failed;
}

namespace {
int Adopt(HANDLE handle, bool refuseReparsePoint, int& error, std::string& reason)
{
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        error = code == ERROR_DIRECTORY ? ENOTDIR : ErrnoFromError(code);
        reason = ErrorText(code);
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (refuseReparsePoint && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        ::CloseHandle(handle);
        error = ENOTDIR;
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (fd < 0) {
        ::CloseHandle(handle);
        error = EMFILE;
    }
    return fd;
}
} // namespace

HeldFolder::Status HeldFolder::Open(const std::filesystem::path& path)
{
    // A link or junction the user named is followed, this once.
    return Opened(Adopt(OpenFolderHandle(path, 0), false, m_error, m_reason));
}

HeldFolder::Status HeldFolder::Create(const std::filesystem::path& path)
{
    if (!::CreateDirectoryW(SystemPath(path).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        const DWORD error = ::GetLastError();
        m_error = ErrnoFromError(error);
        m_reason = ErrorText(error);
        return Status::Failed;
    }
    // The entry itself, never what a reparse point planted there leads to.
    return Opened(Adopt(OpenFolderHandle(path, FILE_FLAG_OPEN_REPARSE_POINT), true, m_error, m_reason));
}

bool HeldFolder::Occupied(const std::string& name) const
{
    const std::wstring folder = SystemPathOfHandle(HandleOf(m_fd));
    if (folder.empty())
        return true;
    if (::GetFileAttributesW((folder + L"\\" + WideFromUtf8(name)).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool HeldFolder::Flush(int& error) const
{
    // Windows has no flush of a folder's entries; each file was placed with a
    // write-through move.
    error = 0;
    return true;
}
