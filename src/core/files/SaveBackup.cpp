#include "core/files/SaveBackup.h"

#include "core/files/SystemPrimitives.h"

namespace fs = std::filesystem;

fs::path SafetyCopyPath(const fs::path& target)
{
    fs::path copy = ResolveTarget(target);
    copy += ".bak";
    return copy;
}

SafeWriteResult SaveWithSafetyCopy(const fs::path& target, std::string_view text, bool& safetyCopyMade,
                                   const SafeWriteOptions& options)
{
    bool newCopy = false;
    FileStamp copyStamp;
    if (!safetyCopyMade) {
        const fs::path real = ResolveTarget(target);
        if (IsRegularFile(real)) {
            // A save that cannot replace the file leaves no copy behind: what
            // can be known to stop it is checked before the copy is made.
            if (std::string refusal = ReplaceRefusal(real); !refusal.empty()) {
                SafeWriteResult refused;
                refused.error = std::move(refusal);
                return refused;
            }
            newCopy = IsPathAbsent(SafetyCopyPath(target));
            SafeWriteResult copy = CopyFileSafely(real, SafetyCopyPath(target));
            // The copy goes into the file's own folder: when that folder
            // refuses new files the save itself cannot happen, which is what
            // the user needs to hear, not that the copy failed.
            if (!copy.ok && !copy.folderRefused)
                copy.error = "Cannot make the safety copy " + SafetyCopyPath(target).u8string() + ": " + copy.error;
            if (!copy.ok) {
                // Whatever happened to the copy, the target was not replaced.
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
        RemoveIfStillMade(SafetyCopyPath(target), copyStamp);
    return written;
}
