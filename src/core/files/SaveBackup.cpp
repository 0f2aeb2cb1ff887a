#include "core/files/SaveBackup.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

fs::path SafetyCopyPath(const fs::path& target)
{
    fs::path copy = ResolveTarget(target);
    copy += ".bak";
    return copy;
}

SafeWriteResult SaveWithSafetyCopy(const fs::path& target, std::string_view text, bool& safetyCopyMade)
{
    if (!safetyCopyMade) {
        const fs::path real = ResolveTarget(target);
        struct stat info;
        if (::stat(real.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            SafeWriteResult copy = CopyFileSafely(real, SafetyCopyPath(target));
            if (!copy.ok) {
                copy.error = "Cannot make the safety copy " + SafetyCopyPath(target).string() + ": " + copy.error;
                return copy;
            }
            safetyCopyMade = true;
        }
    }
    SafeWriteResult written = WriteFileSafely(target, text);
    if (written.replaced)
        safetyCopyMade = true;
    return written;
}
