#include "core/files/SafeFileWrite.h"

#include <functional>

#include "core/files/SystemPrimitives.h"
#include "core/files/TemporaryFile.h"
#include "core/files/WindowsCalls.h"

namespace fs = std::filesystem;

namespace {
std::string SystemError(const char* what, DWORD error)
{
    return std::string(what) + ": " + ErrorText(error);
}

// The path as a message shows it: without the "\\?\" prefix.
std::string ShownPath(const std::wstring& path)
{
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return "\\\\" + Utf8FromWide(std::wstring_view(path).substr(8));
    if (path.rfind(L"\\\\?\\", 0) == 0)
        return Utf8FromWide(std::wstring_view(path).substr(4));
    return Utf8FromWide(path);
}

// ReplaceFileW without a backup name failed after the old file left the
// name (ERROR_UNABLE_TO_MOVE_REPLACEMENT: it is gone; _2: the system keeps it
// under a name of its own), so the temporary file holds the only copy of the
// content. Puts it at the name; a name taken again meanwhile is never
// replaced. Otherwise the content goes to "<name>.new" (a later save's sweep
// of stale temporaries would take it under the temporary name) or stays
// where it is: `kept` says where, and false is returned.
bool PlaceAfterFailedReplace(const std::wstring& temporary, const std::wstring& target, std::wstring& kept,
                             DWORD& error)
{
    const auto taken = [](DWORD code) { return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS; };
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return true;
        error = ::GetLastError();
        if (taken(error))
            break;
        // A virus scanner, say, may hold the new file for a moment.
        ::Sleep(100);
    }
    kept = temporary;
    for (int number = 1; number <= 20; ++number) {
        const std::wstring name = target + L".new" + (number > 1 ? L"-" + std::to_wstring(number) : L"");
        if (::MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) {
            kept = name;
            break;
        }
        if (!taken(::GetLastError()))
            break;
    }
    return false;
}

enum class Placing
{
    // ReplaceFileW: the file at the name keeps its attributes and access
    // rules. A read-only file is refused, as Windows refuses to write it.
    KeepTarget,
    // The entry at the name is replaced itself, a link included.
    ReplaceEntry,
};

// The common path of every replacement: `fill` writes the new content into
// the temporary file; the rest makes it durable and puts it in place.
SafeWriteResult ReplaceSafely(const fs::path& real, Placing placing, bool replacing, std::uint64_t contentHash,
                              const SafeWriteOptions& options,
                              const std::function<bool(HANDLE file, DWORD& error, const char*& step)>& fill)
{
    SafeWriteResult result;
    if (real.filename().empty()) {
        result.error = "No file name to save to";
        return result;
    }
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
    const std::string name = real.filename().u8string();
    RemoveStaleTemporariesIn(folder, name, std::chrono::seconds(kStaleTemporaryAge).count());

    WindowsTemporary temporary(folder, name);
    if (!temporary.Valid())
        return CannotCreate(temporary.Error() == ERROR_ACCESS_DENIED || temporary.Error() == ERROR_WRITE_PROTECT,
                            ErrorText(temporary.Error()), replacing);

    DWORD error = 0;
    const char* step = nullptr;
    BY_HANDLE_FILE_INFORMATION written{};
    if (!fill(temporary.File(), error, step))
        step = step ? step : "Cannot write the file";
    else
        FlushAndMeasure(temporary.File(), written, error, step);
    if (!temporary.Close() && !step)
        error = temporary.Error(), step = "Cannot close the file";
    if (step) {
        result.error = SystemError(step, error);
        return result;
    }
    if (options.beforeReplace && !options.beforeReplace()) {
        result.cancelled = true;
        return result;
    }
    const std::wstring target = SystemPath(real);
    // ReplaceFileW has no exchange (Linux trades the two files in one step
    // and then checks the one swapped out), so the file at the name is
    // stamped right before ReplaceFileW: a change in the moment between the
    // check and the replace is not seen.
    while (options.mayReplace && !options.mayReplace(TakeFileStamp(real))) {
        if (!options.askAgain || !options.askAgain()) {
            result.cancelled = true;
            return result;
        }
    }
    const DWORD existing = ::GetFileAttributesW(target.c_str());
    bool placed;
    DWORD failure = 0;
    if (placing == Placing::KeepTarget && existing != INVALID_FILE_ATTRIBUTES) {
        if (existing & FILE_ATTRIBUTE_READONLY) {
            result.error = SystemError("Cannot replace the file", ERROR_ACCESS_DENIED) + " (it is read-only)";
            return result;
        }
        placed = ReplaceFileAtName(target, temporary.SystemName()) != 0;
        failure = placed ? 0 : ::GetLastError();
        if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT || failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            // The temporary file now holds the only copy: it is never removed.
            temporary.Keep();
            std::wstring kept;
            DWORD moveError = 0;
            if (!PlaceAfterFailedReplace(temporary.SystemName(), target, kept, moveError)) {
                result.error = SystemError("Cannot replace the file", failure) + " (" +
                               (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT
                                    ? "the old file is gone"
                                    : "Windows keeps the old file under another name in its folder") +
                               "), and the new file could not be put in its place (" + ErrorText(moveError) +
                               "): the new content is kept as " + ShownPath(kept);
                return result;
            }
            placed = true;
        }
    } else {
        placed = ::MoveFileExW(temporary.SystemName().c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        failure = placed ? 0 : ::GetLastError();
    }
    if (!placed) {
        result.error = SystemError("Cannot replace the file", failure);
        return result;
    }
    temporary.Keep();
    result.replaced = true;
    result.stamp = StampOfInformation(written);
    result.stamp.contentHash = contentHash;
    // Windows has no flush of a folder entry; the write-through move (or
    // ReplaceFileW's rename) is what there is.
    result.ok = true;
    return result;
}
} // namespace

SafeWriteResult WriteFileSafely(const fs::path& target, std::string_view bytes, const SafeWriteOptions& options)
{
    const fs::path real = ResolveTarget(target);
    const DWORD attributes = ::GetFileAttributesW(SystemPath(real).c_str());
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (replacing && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SafeWriteResult result;
        result.error = "Not a regular file: " + real.u8string();
        return result;
    }
    ContentHash hash;
    hash.Add(bytes.data(), bytes.size());
    return ReplaceSafely(real, Placing::KeepTarget, replacing, hash.Value(), options,
                         [bytes](HANDLE file, DWORD& error, const char*&) { return WriteAllTo(file, bytes, error); });
}

SafeWriteResult CopyFileSafely(const fs::path& source, const fs::path& destination)
{
    SafeWriteResult result;
    const Handle in(OpenSharedForReading(source));
    BY_HANDLE_FILE_INFORMATION info;
    if (!in.Valid() || !::GetFileInformationByHandle(in.Get(), &info)) {
        result.error = SystemError("Cannot read the file to copy", ::GetLastError());
        return result;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || ::GetFileType(in.Get()) != FILE_TYPE_DISK) {
        result.error = "Not a regular file: " + source.u8string();
        return result;
    }
    const DWORD existing = ::GetFileAttributesW(SystemPath(destination).c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) &&
        !(existing & FILE_ATTRIBUTE_REPARSE_POINT)) {
        result.error = "Cannot replace " + destination.u8string() + ": Is a directory";
        return result;
    }
    return ReplaceSafely(destination, Placing::ReplaceEntry, existing != INVALID_FILE_ATTRIBUTES,
                         ContentHash::kUnreadable, {}, [&in](HANDLE file, DWORD& error, const char*& step) {
                             char buffer[1 << 16];
                             for (;;) {
                                 DWORD got = 0;
                                 if (!::ReadFile(in.Get(), buffer, sizeof buffer, &got, nullptr)) {
                                     error = ::GetLastError();
                                     step = "Cannot copy the file";
                                     return false;
                                 }
                                 if (got == 0)
                                     return true;
                                 if (!WriteAllTo(file, std::string_view(buffer, got), error)) {
                                     step = "Cannot copy the file";
                                     return false;
                                 }
                             }
                         });
}

std::string ReplaceRefusal(const fs::path& target)
{
    // Windows has no sticky folders; what refuses a replace there is the
    // read-only attribute.
    const DWORD attributes = ::GetFileAttributesW(SystemPath(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_READONLY))
        return SystemError("Cannot replace the file", ERROR_ACCESS_DENIED) + " (it is read-only)";
    return {};
}
