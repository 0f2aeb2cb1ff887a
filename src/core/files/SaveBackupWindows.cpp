#include "core/files/SaveBackup.h"

#include "core/files/WindowsCalls.h"

namespace fs = std::filesystem;

fs::path SafetyCopyPath(const fs::path& target)
{
    fs::path copy = ResolveTarget(target);
    copy += ".bak";
    return copy;
}

namespace {
// Removes the safety copy at `copy` if it is still the file `made` describes.
void RemoveCopy(const fs::path& copy, const FileStamp& made)
{
    const FileStamp now = TakeFileStamp(copy);
    if (now.present && now.size == made.size && now.modifiedNanoseconds == made.modifiedNanoseconds)
        ::DeleteFileW(SystemPath(copy).c_str());
}
} // namespace

SafeWriteResult SaveWithSafetyCopy(const fs::path& target, std::string_view text, bool& safetyCopyMade,
                                   const SafeWriteOptions& options)
{
    bool newCopy = false;
    FileStamp copyStamp;
    if (!safetyCopyMade) {
        const fs::path real = ResolveTarget(target);
        const DWORD attributes = ::GetFileAttributesW(SystemPath(real).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // A save that cannot replace the file leaves no copy behind.
            if (std::string refusal = ReplaceRefusal(real); !refusal.empty()) {
                SafeWriteResult refused;
                refused.error = std::move(refusal);
                return refused;
            }
            newCopy = ::GetFileAttributesW(SystemPath(SafetyCopyPath(target)).c_str()) == INVALID_FILE_ATTRIBUTES;
            SafeWriteResult copy = CopyFileSafely(real, SafetyCopyPath(target));
            // As on Linux: a folder that refuses new files refuses the save.
            if (!copy.ok && !copy.folderRefused)
                copy.error = "Cannot make the safety copy " + SafetyCopyPath(target).u8string() + ": " + copy.error;
            if (!copy.ok) {
                copy.replaced = false;
                copy.stamp = FileStamp{};
                copy.ownerNotice.clear();
                return copy;
            }
            copyStamp = copy.stamp;
        }
    }
    SafeWriteResult written = WriteFileSafely(target, text, options);
    if (written.replaced)
        safetyCopyMade = true;
    else if (newCopy)
        // Nothing was replaced, so a copy this save made holds nothing worth
        // keeping; the next save makes it again.
        RemoveCopy(SafetyCopyPath(target), copyStamp);
    return written;
}
