/*
 * Writes files into a folder by name on Windows without following a link there. The file is
 * written to a temporary in the folder, flushed, and then moved onto the name with MoveFileExW,
 * which acts on the entry itself. WriteFileAtName checks the folder by path and drives a
 * WindowsTemporary through the whole write. PreparedFile writes through a TemporaryFile in the
 * held folder, and PutAtName builds both full names from the path the held handle names now. The
 * permission mode is not used on this side.
 */
#include "core/files/NoFollowWrite.h"

#include <io.h>

#include <system_error>

#include "core/files/SystemPrimitives.h"
#include "core/files/TemporaryFile.h"
#include "core/files/WindowsCalls.h"

namespace fs = std::filesystem;

namespace {
std::string SystemError(const char* what, DWORD error)
{
    return std::string(what) + ": " + ErrorText(error);
}

// A real folder is at `path`: a link or junction there is an entry to replace.
bool IsPlainFolder(const std::wstring& path)
{
    // INVALID_FILE_ATTRIBUTES means nothing is there or it cannot be asked; either way there is no
    // folder to refuse.
    const DWORD existing = ::GetFileAttributesW(path.c_str());
    return existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) &&
           !(existing & FILE_ATTRIBUTE_REPARSE_POINT);
}
} // namespace

SafeWriteResult WriteFileAtName(const fs::path& path, std::string_view bytes, AtName mode,
                                const SafeWriteOptions& options)
{
    SafeWriteResult result;
    const std::string name = path.filename().u8string();
    if (name.empty() || name == "." || name == "..") {
        result.error = "No file name to write to";
        return result;
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The folder is only checked by its path here; the temporary and the move below name it by
    // path again.
    const DWORD folderAttributes = ::GetFileAttributesW(SystemPath(folder).c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        result.error = SystemError("Cannot open the folder",
                                   folderAttributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_DIRECTORY);
        return result;
    }
    WindowsTemporary temporary(folder, name);
    if (!temporary.Valid()) {
        result.error = SystemError("Cannot create a file in the folder", temporary.Error());
        return result;
    }

    DWORD error = 0;
    const char* step = nullptr;
    BY_HANDLE_FILE_INFORMATION written{};
    if (!WriteAllTo(temporary.File(), bytes, error))
        step = "Cannot write the file";
    else
        FlushAndMeasure(temporary.File(), written, error, step);
    // Close runs after any failure too, but its error is reported only if nothing failed before
    // it.
    if (!temporary.Close() && !step)
        error = temporary.Error(), step = "Cannot close the file";
    // The hook runs only once the file is fully written and closed, right before the move;
    // cancelling leaves ok false.
    if (!step && options.beforeReplace && !options.beforeReplace()) {
        result.cancelled = true;
        return result;
    }
    if (!step) {
        // MoveFileExW works on the entry at the name, never on what a link
        // or junction there points to. Without REPLACE_EXISTING anything at
        // the name, a dangling link included, stops it in the same call.
        const std::wstring target = SystemPath(path);
        // MOVEFILE_WRITE_THROUGH makes the move return only once it is on disk, so no separate
        // folder flush follows. CreateOnly uses that flag alone, and ReplaceEntry adds
        // MOVEFILE_REPLACE_EXISTING.
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (mode == AtName::ReplaceEntry ? MOVEFILE_REPLACE_EXISTING : 0);
        // A real folder at the name is refused before the move, while a link or junction there is
        // replaced as an entry.
        if (mode == AtName::ReplaceEntry && IsPlainFolder(target)) {
            result.error = "Cannot replace the file: Is a directory";
            return result;
        }
        if (!::MoveFileExW(temporary.SystemName().c_str(), target.c_str(), flags))
            error = ::GetLastError(),
            step = mode == AtName::CreateOnly ? "Cannot create the file" : "Cannot replace the file";
    }
    if (step) {
        result.error = SystemError(step, error);
        return result;
    }
    // After a successful move the temporary name is the file itself, so it is kept rather than
    // removed.
    temporary.Keep();
    result.replaced = true;
    // The stamp comes from the information read before the move; it is the same file, now under
    // its final name.
    result.stamp = StampOfInformation(written);
    result.ok = true;
    return result;
}

// The mode parameter is unnamed and unused, since no Posix permissions are applied here.
PreparedFile::PreparedFile(int folderFd, std::string name, std::string_view bytes, unsigned)
    : m_folderFd(folderFd), m_name(std::move(name))
{
    // Backslash and colon are refused as well as slash, so the name stays a single entry in this
    // folder.
    if (m_name.empty() || m_name == "." || m_name == ".." || m_name.find_first_of("/\\:") != std::string::npos) {
        m_error = "No file name to write to";
        return;
    }
    m_temporary = std::make_unique<TemporaryFile>(folderFd, fs::path(), m_name);
    const int fd = m_temporary->Fd();
    if (fd < 0) {
        m_error = "Cannot create a file in the folder: " + m_temporary->Reason();
        m_temporary.reset();
        return;
    }
    // _get_osfhandle lends the handle for writing, while the descriptor keeps owning it.
    const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD error = 0;
    const char* step = nullptr;
    BY_HANDLE_FILE_INFORMATION written{};
    if (!WriteAllTo(file, bytes, error))
        step = "Cannot write the file";
    else
        FlushAndMeasure(file, written, error, step);
    if (!m_temporary->Close() && !step)
        error = ::GetLastError(), step = "Cannot close the file";
    if (step) {
        m_error = SystemError(step, error);
        m_temporary.reset();
        return;
    }
    m_stamp = StampOfInformation(written);
}

bool PutAtName(int folderFd, TemporaryFile& temporary, const std::string& name, AtName mode, std::string& failure)
{
    // Both names in the folder as its held handle names it now (the handle
    // shares no delete, so nobody has renamed it). MoveFileExW acts on the
    // entry at the name, never on what a reparse point there leads to, and
    // without REPLACE_EXISTING anything at the name stops it.
    const std::wstring folder = SystemPathOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(folderFd)));
    // Without a path for the held handle, neither the source name nor the target name can be
    // built.
    if (folder.empty()) {
        failure = SystemError("Cannot open the folder", ::GetLastError());
        return false;
    }
    const std::wstring target = folder + L"\\" + WideFromUtf8(name);
    // A folder at the name is refused with the same words the Posix side produces.
    if (mode == AtName::ReplaceEntry && IsPlainFolder(target)) {
        failure = "Cannot replace the file: Is a directory";
        return false;
    }
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (mode == AtName::ReplaceEntry ? MOVEFILE_REPLACE_EXISTING : 0);
    // The temporary name is joined under the same folder path, so both ends of the move lie in one
    // folder.
    if (!::MoveFileExW((folder + L"\\" + WideFromUtf8(temporary.Name())).c_str(), target.c_str(), flags)) {
        failure = SystemError(mode == AtName::CreateOnly ? "Cannot create the file" : "Cannot replace the file",
                              ::GetLastError());
        return false;
    }
    temporary.Keep();
    return true;
}
