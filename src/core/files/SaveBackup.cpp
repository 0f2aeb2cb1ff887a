#include "core/files/SaveBackup.h"

#include "core/files/PendingCopy.h"
#include "core/files/SystemPrimitives.h"

namespace fs = std::filesystem;

namespace {
// A game that writes without pause still lets a save end somewhere.
constexpr int kCopyRounds = 5;

const char* const kKeptChanging =
    "The file kept changing on disk while its safety copy was being made; nothing was saved";
} // namespace

fs::path SafetyCopyPath(const fs::path& target)
{
    fs::path copy = ResolveTarget(target);
    copy += ".bak";
    return copy;
}

SafeWriteResult SaveWithSafetyCopy(const fs::path& target, std::string_view text, bool& safetyCopyMade,
                                   const SafeWriteOptions& options)
{
    const fs::path real = ResolveTarget(target);
    if (safetyCopyMade || !IsRegularFile(real)) {
        SafeWriteResult written = WriteFileSafely(target, text, options);
        if (written.replaced)
            safetyCopyMade = true;
        return written;
    }
    // A save that cannot replace the file makes no copy: what can be known
    // to stop it is checked first.
    if (std::string refusal = ReplaceRefusal(real); !refusal.empty()) {
        SafeWriteResult refused;
        refused.error = std::move(refusal);
        return refused;
    }
    const fs::path copyPath = SafetyCopyPath(target);
    for (int round = 0; round < kCopyRounds; ++round) {
        // The copy waits under a temporary name until the save has gone
        // through: a save that is refused or fails leaves the copy made
        // before it exactly as it was.
        PendingCopy copy(real, copyPath);
        if (!copy.Error().empty()) {
            SafeWriteResult failed;
            failed.folderRefused = copy.FolderRefused();
            // The copy goes into the file's own folder: when that folder
            // refuses new files the save itself cannot happen, which is what
            // the user needs to hear, not that the copy failed.
            failed.error = failed.folderRefused
                               ? copy.Error()
                               : "Cannot make the safety copy " + copyPath.u8string() + ": " + copy.Error();
            return failed;
        }
        // Another program wrote the file while it was copied: copy it again.
        if (!copy.Whole())
            continue;
        // The copy must hold the very bytes the save replaces; when the file
        // changed after it was copied, the copy is made again of what is there.
        bool copyOutdated = false;
        SafeWriteOptions checked = options;
        checked.mayReplace = [&](const FileStamp& replaced) {
            copyOutdated = false;
            if (options.mayReplace && !options.mayReplace(replaced))
                return false;
            copyOutdated = replaced.present && replaced != copy.Copied();
            return !copyOutdated;
        };
        checked.askAgain = [&] { return !copyOutdated && options.askAgain && options.askAgain(); };
        SafeWriteResult written = WriteFileSafely(target, text, checked);
        if (copyOutdated && !written.replaced)
            continue;
        if (!written.replaced)
            return written;
        safetyCopyMade = true;
        std::string notPlaced;
        if (!copy.Place(notPlaced)) {
            // The save went through; only the copy of the version it replaced is missing.
            if (!written.ownerNotice.empty())
                written.ownerNotice += "; ";
            written.ownerNotice += "the safety copy " + copyPath.u8string() + " was not updated (" + notPlaced + ")";
        }
        return written;
    }
    SafeWriteResult changing;
    changing.error = kKeptChanging;
    return changing;
}
