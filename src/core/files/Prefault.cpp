#include "core/files/Prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
// Calls madvise with `advice` on the whole pages inside [data, data + size).
void AdviseWholePages(char* data, std::size_t size, int advice)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, advice);
}
#endif

} // namespace

void PrefaultForWriting(char* data, std::size_t size)
{
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it, which is harmless
#endif
    AdviseWholePages(data, size, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

void AskForHugePages(char* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // With transparent huge pages set to "madvise" (Debian's default) only
    // ranges that ask get them. The pages of the range that are already
    // backed keep their size.
    AdviseWholePages(data, size, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void PrefaultBigBuffer(char* data, std::size_t size)
{
    AskForHugePages(data, size);
    PrefaultForWriting(data, size);
}
