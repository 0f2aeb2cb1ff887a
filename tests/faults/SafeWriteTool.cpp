// Runs one save in its own process, so that tests can preload failing system
// calls into it or kill it midway. Usage:
//   safe_write_tool <target> <file with the new bytes> [with-copy]
// Prints "replaced=R ok=O error=E" on stderr, then a line with the stamp of
// what it wrote ("stamp=present size modified hash") and one with the owner
// notice ("notice=..."); exits 0 when the save succeeded, 1 when it failed
// after the target was replaced, 2 when it failed before.

#include <cstdio>
#include <string>

#include "core/files/FileBytes.h"
#include "core/files/SafeFileWrite.h"
#include "core/files/SaveBackup.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 3;
    std::string bytes;
    if (!ReadFileBytes(argv[2], bytes))
        return 3;
    SafeWriteResult result;
    if (argc > 3 && std::string(argv[3]) == "with-copy") {
        bool copyMade = false;
        result = SaveWithSafetyCopy(argv[1], bytes, copyMade);
    } else {
        result = WriteFileSafely(argv[1], bytes);
    }
    std::fprintf(stderr, "replaced=%d ok=%d error=%s\n", result.replaced, result.ok, result.error.c_str());
    std::fprintf(stderr, "stamp=%d %ju %lld %llu\n", result.stamp.present, result.stamp.size,
                 static_cast<long long>(result.stamp.modifiedNanoseconds),
                 static_cast<unsigned long long>(result.stamp.contentHash));
    std::fprintf(stderr, "notice=%s\n", result.ownerNotice.c_str());
    return result.ok ? 0 : result.replaced ? 1 : 2;
}
