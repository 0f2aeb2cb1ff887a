/*
 * Provides the POSIX test fixtures: temporary folders made with mkdtemp, switching a file's Linux
 * immutable flag through ioctl, and a guard that lowers the soft address-space limit to the
 * current virtual size plus a headroom. The guard's destructor puts the earlier soft and hard
 * limits back, but only if its constructor managed to lower the limit. In sanitizer builds the
 * guard does nothing.
 */
#include "support/Fixtures.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COSTUME_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define COSTUME_UNDER_SANITIZER 1
#endif
#endif

std::filesystem::path MakeTemporaryFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp fills in the trailing XXXXXX in place, so on success pattern already holds the
    // created folder's path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

bool SetImmutable(const std::filesystem::path& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // If reading the flags failed, ok is already false, so the set call is skipped and the flags
    // are never written blind.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

AddressSpaceHeadroom::AddressSpaceHeadroom(std::uint64_t headroom)
{
#ifndef COSTUME_UNDER_SANITIZER
    std::ifstream status("/proc/self/status");
    std::uint64_t size = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            size = std::stoull(line.substr(7)) * 1024;
    rlimit before{};
    if (size == 0 || getrlimit(RLIMIT_AS, &before) != 0)
        return;
    const rlimit limit{size + headroom, before.rlim_max};
    // A finite limit that is already below the wanted one is left alone: the guard only ever
    // lowers.
    if (before.rlim_cur != RLIM_INFINITY && before.rlim_cur < limit.rlim_cur)
        return;
    m_active = setrlimit(RLIMIT_AS, &limit) == 0;
    // The old limits are kept even when setrlimit failed, but the destructor restores them only
    // when m_active is set.
    m_before[0] = before.rlim_cur;
    m_before[1] = before.rlim_max;
#else
    (void)headroom;
#endif
}

AddressSpaceHeadroom::~AddressSpaceHeadroom()
{
    if (!m_active)
        return;
    const rlimit before{m_before[0], m_before[1]};
    setrlimit(RLIMIT_AS, &before);
}
