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
    if (placing == Placing::KeepTarget && existing != INVALID_FILE_ATTRIBUTES) {
        if (existing & FILE_ATTRIBUTE_READONLY) {
            result.error = SystemError("Cannot replace the file", ERROR_ACCESS_DENIED) + " (it is read-only)";
            return result;
        }
        placed = ::ReplaceFileW(target.c_str(), temporary.SystemName().c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    } else {
        placed = ::MoveFileExW(temporary.SystemName().c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!placed) {
        result.error = SystemError("Cannot replace the file", ::GetLastError());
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
