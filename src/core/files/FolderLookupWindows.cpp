/*
 * Answers what a path names on Windows from handles opened with attribute or listing access, so a
 * search never reads from what it finds. LookAt and MayRead open by path and close again at once.
 * OpenFolder keeps one folder open as a C runtime descriptor, and its Facts, FolderNames and
 * relative LookAt all work through the path that handle names now. A failure gives a default
 * PathFacts or an empty list rather than an error.
 */
#include "core/files/FolderLookup.h"

#include <fcntl.h>
#include <io.h>

#include "core/files/WindowsCalls.h"

namespace fs = std::filesystem;

namespace {
// Opened for its attributes only: nothing is read, so nothing blocks.
PathFacts FactsOfHandle(HANDLE handle)
{
    // A PathFacts left as constructed is what every failed query returns.
    PathFacts facts;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return facts;
    // The folder attribute is checked first; among the rest only a disk file counts as Regular, so
    // a pipe or a device becomes Other.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        facts.kind = PathFacts::Kind::Folder;
    else if (::GetFileType(handle) == FILE_TYPE_DISK)
        facts.kind = PathFacts::Kind::Regular;
    else
        facts.kind = PathFacts::Kind::Other;
    // The 64-bit size is built from two 32-bit halves: high 1 and low 0 give 4294967296 bytes.
    facts.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.modifiedNanoseconds = NanosecondsSinceEpoch(info.ftLastWriteTime);
    facts.device = info.dwVolumeSerialNumber;
    // Volume serial and file index together identify the file, so two paths to one file give the
    // same pair.
    facts.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return facts;
}

HANDLE OpenForFacts(const std::wstring& path, DWORD access)
{
    // Full sharing keeps the open from failing on files that others hold open, and
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all.
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HANDLE HandleOf(int fd)
{
    // A negative descriptor maps to INVALID_HANDLE_VALUE instead of being passed to
    // _get_osfhandle.
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}
} // namespace

PathFacts LookAt(const fs::path& path)
{
    const Handle handle(OpenForFacts(SystemPath(path), FILE_READ_ATTRIBUTES));
    return handle.Valid() ? FactsOfHandle(handle.Get()) : PathFacts{};
}

bool MayRead(const fs::path& path)
{
    // Readable means an open for GENERIC_READ succeeds; nothing is read from the file.
    return Handle(OpenForFacts(SystemPath(path), GENERIC_READ)).Valid();
}

OpenFolder::OpenFolder(const fs::path& path)
{
    HANDLE handle = OpenForFacts(SystemPath(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    // A path that opens but is not a folder gets its handle closed here, and no descriptor is kept
    // from it.
    if (FactsOfHandle(handle).kind != PathFacts::Kind::Folder) {
        ::CloseHandle(handle);
        return;
    }
    // Kept as a C runtime descriptor, which owns the handle from now on.
    m_fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    // If no descriptor could be made, the handle still belongs to this code and is closed here.
    if (m_fd < 0)
        ::CloseHandle(handle);
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::_close(m_fd);
}

PathFacts OpenFolder::Facts() const
{
    return m_fd >= 0 ? FactsOfHandle(HandleOf(m_fd)) : PathFacts{};
}

std::vector<std::string> OpenFolder::FolderNames(std::size_t maxNames) const
{
    std::vector<std::string> names;
    // The listing uses the path the held handle names now, not the path given to the constructor.
    const std::wstring folder = m_fd >= 0 ? SystemPathOfHandle(HandleOf(m_fd)) : std::wstring();
    if (folder.empty())
        return names;
    WIN32_FIND_DATAW entry;
    // The pattern folder\* matches every entry, and FindExInfoBasic leaves out short names.
    HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // The cap is checked before each entry is taken, so at most maxNames names come back, and
        // zero gives none.
        if (names.size() >= maxNames)
            break;
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // Reparse points are kept too, so links and junctions are listed without being followed.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            names.push_back(Utf8FromWide(name));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

PathFacts OpenFolder::LookAt(const fs::path& relative) const
{
    const std::wstring folder = m_fd >= 0 ? SystemPathOfHandle(HandleOf(m_fd)) : std::wstring();
    if (folder.empty())
        return PathFacts{};
    // The relative part is joined under the held folder's current path; no open-reparse flag is
    // passed, so links in it are followed.
    const Handle handle(OpenForFacts(folder + L"\\" + relative.wstring(), FILE_READ_ATTRIBUTES));
    return handle.Valid() ? FactsOfHandle(handle.Get()) : PathFacts{};
}
