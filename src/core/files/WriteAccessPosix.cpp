/*
 * Asks faccessat, using effective ids: a missing target passes, and an existing one must be
 * writable.
 */
#include "core/files/WriteAccess.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

bool MayReplaceFile(const std::filesystem::path& target)
{
    if (::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_EACCESS) != 0 && errno == ENOENT)
        return true;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}
