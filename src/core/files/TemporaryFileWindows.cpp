/*
 * Handles the temporary files on Windows. WindowsTemporary creates the file with CREATE_NEW under
 * a random name and shares only reading, so its open handle does what the POSIX lock does: while
 * it is open, no sweep can open the file for deletion. The sweep lists ".*.tmp" and deletes,
 * through a handle that shares nothing, only our names that are plain files old enough.
 * TemporaryFile wraps a WindowsTemporary for the shared writers: it turns the handle into a C
 * runtime descriptor and takes over the removal of the name.
 */
#include "core/files/TemporaryFile.h"

#include <io.h>

#include <cerrno>
#include <random>

#include "core/files/SystemPrimitives.h"
#include "core/files/WindowsCalls.h"

WindowsTemporary::WindowsTemporary(const std::filesystem::path& folder, const std::string& targetName)
{
    // One generator per thread, seeded once; the numbers are kept below one billion, so they have
    // nine digits at most.
    static thread_local std::mt19937 random(std::random_device{}());
    const std::wstring base = SystemPath(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryNameFor(targetName, random() % 1000000000u);
        m_path = base + L"\\" + WideFromUtf8(name);
        // CREATE_NEW: whatever is at the name (a file, a link) is left alone.
        // Read sharing only: no other program deletes it while it is open.
        HANDLE file = ::CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            m_file.Reset(file);
            return;
        }
        m_error = ::GetLastError();
        // Only a taken name leads to another try; after any other error, or 100 taken names, the
        // path is cleared and `m_error` keeps the last code.
        if (m_error != ERROR_FILE_EXISTS && m_error != ERROR_ALREADY_EXISTS)
            break;
    }
    m_path.clear();
}

WindowsTemporary::~WindowsTemporary()
{
    // Closed first: with reading as the only sharing, DeleteFileW would fail while this handle is
    // open.
    m_file.Close();
    if (!m_kept && !m_path.empty())
        ::DeleteFileW(m_path.c_str());
}

bool WindowsTemporary::Close()
{
    if (m_file.Close())
        return true;
    // The code is kept for Error(); the handle counts as closed either way.
    m_error = ::GetLastError();
    return false;
}

int RemoveStaleTemporariesIn(const std::filesystem::path& folder, const std::string& targetName,
                             std::int64_t olderThanSeconds)
{
    const std::wstring base = SystemPath(folder);
    WIN32_FIND_DATAW entry;
    // The pattern only narrows the listing; each name found is still checked with
    // IsTemporaryNameOf below.
    HANDLE listing = ::FindFirstFileExW((base + L"\\.*.tmp").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                        nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const std::int64_t nowNanoseconds = NanosecondsSinceEpoch(now);
    int removed = 0;
    do {
        // Folders and links are passed over by their listed attributes, and checked again on the
        // opened handle.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (!IsTemporaryNameOf(Utf8FromWide(entry.cFileName), targetName))
            continue;
        // Age from the listing's last-write time; with 600 seconds, a file written 599 seconds ago
        // stays.
        if (nowNanoseconds - NanosecondsSinceEpoch(entry.ftLastWriteTime) < olderThanSeconds * 1000000000)
            continue;
        // No sharing at all: fails while a live writer holds the file. The
        // link itself, never what it points to, is what would be removed.
        const Handle file(::CreateFileW((base + L"\\" + entry.cFileName).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        // Checked on the handle itself, since the entry may have changed since it was listed.
        if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        // Delete on close: the file goes once this handle is closed at the end of the step, and it
        // is counted as removed now.
        FILE_DISPOSITION_INFO remove{TRUE};
        if (::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &remove, sizeof remove))
            ++removed;
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    return removed;
}

// The descriptor form the shared writers use: the folder is a C runtime
// descriptor owning a folder handle (HeldFolder), the file one owning the
// temporary file's handle.
TemporaryFile::TemporaryFile(int folderFd, const std::filesystem::path& folder, const std::string& targetName)
    : m_folderFd(folderFd), m_folder(folder)
{
    // Without a folder path, the path is taken from the system handle behind `folderFd`.
    if (m_folder.empty()) {
        m_folder = SystemPathOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(folderFd)));
        if (m_folder.empty()) {
            m_reason = ErrorText(::GetLastError());
            m_error = ErrnoFromError(::GetLastError());
            return;
        }
    }
    // Until Keep below, this object deletes the file on every early return.
    WindowsTemporary file(m_folder, targetName);
    if (!file.Valid()) {
        m_error = ErrnoFromError(file.Error());
        m_reason = ErrorText(file.Error());
        return;
    }
    // The handle moves to a descriptor; the name is removed here from now on.
    HANDLE duplicate = INVALID_HANDLE_VALUE;
    // Duplicated because `file` closes its own handle when it leaves scope, while the descriptor
    // takes ownership of the duplicate.
    if (!::DuplicateHandle(::GetCurrentProcess(), file.File(), ::GetCurrentProcess(), &duplicate, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        const DWORD error = ::GetLastError();
        m_error = ErrnoFromError(error);
        m_reason = ErrorText(error);
        return;
    }
    m_fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(duplicate), 0);
    if (m_fd < 0) {
        ::CloseHandle(duplicate);
        // The runtime's reason is not read here; `m_reason` stays empty, so Reason() gives the
        // words for EMFILE.
        m_error = EMFILE;
        return;
    }
    // Only the name is kept; Path() joins it to `m_folder` again for the delete.
    m_name = std::filesystem::path(file.SystemName()).filename().u8string();
    file.Keep();
}

TemporaryFile::~TemporaryFile()
{
    // The descriptor is closed first, since its handle shares only reading and would block
    // DeleteFileW.
    if (m_fd >= 0)
        ::_close(m_fd);
    if (!m_kept && !m_name.empty())
        ::DeleteFileW(SystemPath(Path()).c_str());
}

bool TemporaryFile::Close()
{
    const int fd = m_fd;
    m_fd = -1;
    // A descriptor already closed, or never opened, counts as closed without error.
    return fd < 0 || ::_close(fd) == 0;
}

void TemporaryFile::Keep()
{
    // Only the delete is given up; a descriptor still open is closed by the destructor.
    m_kept = true;
}

unsigned NewFileMode()
{
    // Windows has no umask, so a new file gets the full 0666.
    return 0666;
}
