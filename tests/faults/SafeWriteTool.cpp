// Runs one save in its own process, so that tests can preload failing system
// calls into it or kill it midway. Usage:
//   safe_write_tool <target> <file with the new bytes> [with-copy] [guarded]
// guarded: saves as the editor does after reading the target at the start:
// checks first that the file is unchanged, then lets the writer check the
// file it replaces; a changed file is never replaced (the answer to the
// question is No), and "asked=N" tells how often it was asked.
// Prints "replaced=R ok=O error=E" on stderr, then a line with the stamp of
// what it wrote ("stamp=present size modified hash") and one with the owner
// notice ("notice=..."); exits 0 when the save succeeded, 1 when it failed
// after the target was replaced, 2 when it failed before.

#include <cstdio>
#include <string>

#include "core/editing/ReplaceConsent.h"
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
    bool withCopy = false, guarded = false;
    for (int i = 3; i < argc; ++i) {
        withCopy = withCopy || std::string(argv[i]) == "with-copy";
        guarded = guarded || std::string(argv[i]) == "guarded";
    }
    int asked = 0;
    ReplaceConsent consent(argv[1], guarded ? TakeFileStamp(argv[1]) : FileStamp{}, [&asked] {
        ++asked;
        return false;
    });
    SafeWriteResult result;
    SafeWriteOptions options;
    if (guarded)
        consent.Guard(options);
    if (guarded && !consent.Check()) {
        result.cancelled = true;
    } else if (withCopy) {
        bool copyMade = false;
        result = SaveWithSafetyCopy(argv[1], bytes, copyMade, options);
    } else {
        result = WriteFileSafely(argv[1], bytes, options);
    }
    std::fprintf(stderr, "replaced=%d ok=%d error=%s\n", result.replaced, result.ok, result.error.c_str());
    std::fprintf(stderr, "stamp=%d %ju %lld %llu\n", result.stamp.present, result.stamp.size,
                 static_cast<long long>(result.stamp.modifiedNanoseconds),
                 static_cast<unsigned long long>(result.stamp.contentHash));
    std::fprintf(stderr, "notice=%s\n", result.ownerNotice.c_str());
    std::fprintf(stderr, "asked=%d cancelled=%d\n", asked, result.cancelled);
    return result.ok ? 0 : result.replaced ? 1 : 2;
}
