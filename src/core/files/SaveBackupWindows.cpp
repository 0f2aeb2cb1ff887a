#include "core/files/SystemPrimitives.h"
#include "core/files/WindowsCalls.h"

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsPathAbsent(const fs::path& path)
{
    return ::GetFileAttributesW(SystemPath(path).c_str()) == INVALID_FILE_ATTRIBUTES;
}

void RemoveIfStillMade(const fs::path& copy, const FileStamp& made)
{
    const FileStamp now = TakeFileStamp(copy);
    if (now.present && now.size == made.size && now.modifiedNanoseconds == made.modifiedNanoseconds)
        ::DeleteFileW(SystemPath(copy).c_str());
}
