#include "core/files/SafeFileWrite.h"

#include "core/files/SystemPrimitives.h"

namespace fs = std::filesystem;

SafeWriteResult CannotCreate(bool forbidden, const std::string& reason, bool replacing)
{
    SafeWriteResult result;
    if (forbidden) {
        result.folderRefused = true;
        result.error = "The folder does not allow creating files (" + reason + ")" +
                       (replacing ? ", and saving needs a new file beside the old one. The file was left unchanged."
                                  : ". Nothing was written.");
    } else {
        result.error = "Cannot create a file in the folder: " + reason;
    }
    return result;
}

fs::path ResolveTarget(const fs::path& target)
{
    std::error_code ec;
    fs::path resolved = target;
    // Follow a chain of links by hand, so a link to a file not yet made still
    // names where the file will be.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(resolved, ec)); ++hops) {
        const fs::path next = fs::read_symlink(resolved, ec);
        if (ec)
            break;
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    return resolved;
}
