#include "core/files/SaveBackup.h"

#include "core/files/WindowsCalls.h"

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
        const DWORD attributes = ::GetFileAttributesW(SystemPath(real).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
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
        }
    }
    SafeWriteResult written = WriteFileSafely(target, text, options);
    if (written.replaced)
        safetyCopyMade = true;
    return written;
}
