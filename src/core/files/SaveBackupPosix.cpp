#include "core/files/SaveBackup.h"

#include <sys/stat.h>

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
    if (!safetyCopyMade) {
        const fs::path real = ResolveTarget(target);
        struct stat info;
        if (::stat(real.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            SafeWriteResult copy = CopyFileSafely(real, SafetyCopyPath(target));
            // The copy goes into the file's own folder: when that folder
            // refuses new files the save itself cannot happen, which is what
            // the user needs to hear, not that the copy failed.
            if (!copy.ok && !copy.folderRefused)
                copy.error = "Cannot make the safety copy " + SafetyCopyPath(target).string() + ": " + copy.error;
            if (!copy.ok) {
                // Whatever happened to the copy, the target was not replaced.
                copy.replaced = false;
                copy.stamp = FileStamp{};
                copy.ownerNotice.clear();
                return copy;
            }
        }
    }
    SafeWriteResult written = WriteFileSafely(target, text, options);
    if (written.replaced)
        safetyCopyMade = true;
    return written;
}
