#include "core/files/NoFollowWrite.h"

#include "core/files/TemporaryFile.h"
#include "core/files/WindowsCalls.h"

namespace fs = std::filesystem;

namespace {
std::string SystemError(const char* what, DWORD error)
{
    return std::string(what) + ": " + ErrorText(error);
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
    else if (!::FlushFileBuffers(temporary.File()))
        error = ::GetLastError(), step = "Cannot flush the file to disk";
    else if (!::GetFileInformationByHandle(temporary.File(), &written))
        error = ::GetLastError(), step = "Cannot read the file's status";
    if (!temporary.Close() && !step)
        error = temporary.Error(), step = "Cannot close the file";
    if (!step && options.beforeReplace && !options.beforeReplace()) {
        result.cancelled = true;
        return result;
    }
    if (!step) {
        // MoveFileExW works on the entry at the name, never on what a link
        // or junction there points to. Without REPLACE_EXISTING anything at
        // the name, a dangling link included, stops it in the same call.
        const std::wstring target = SystemPath(path);
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (mode == AtName::ReplaceEntry ? MOVEFILE_REPLACE_EXISTING : 0);
        if (mode == AtName::ReplaceEntry) {
            const DWORD existing = ::GetFileAttributesW(target.c_str());
            if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) &&
                !(existing & FILE_ATTRIBUTE_REPARSE_POINT)) {
                result.error = "Cannot replace the file: Is a directory";
                return result;
            }
        }
        if (!::MoveFileExW(temporary.SystemName().c_str(), target.c_str(), flags))
            error = ::GetLastError(),
            step = mode == AtName::CreateOnly ? "Cannot create the file" : "Cannot replace the file";
    }
    if (step) {
        result.error = SystemError(step, error);
        return result;
    }
    temporary.Keep();
    result.replaced = true;
    result.stamp.present = true;
    result.stamp.size = (std::uint64_t(written.nFileSizeHigh) << 32) | written.nFileSizeLow;
    result.stamp.modifiedNanoseconds = NanosecondsSinceEpoch(written.ftLastWriteTime);
    result.ok = true;
    return result;
}
