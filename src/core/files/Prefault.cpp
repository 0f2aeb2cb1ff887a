#include "core/files/Prefault.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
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

void PrefaultBigBuffer(char* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // With transparent huge pages set to "madvise" (Debian's default) only
    // ranges that ask get them. The pages of the range that are already
    // backed keep their size.
    AdviseWholePages(data, size, MADV_HUGEPAGE);
#endif
    PrefaultForWriting(data, size);
}

void PrepareHeapForManyObjects()
{
#if defined(__linux__) && defined(__GLIBC__) && __GLIBC_PREREQ(2, 33) && defined(MADV_HUGEPAGE)
    // The heap grows in steps of this much, and keeps this much free at its
    // top when it shrinks. Untouched, it costs address space only.
    constexpr std::size_t kHeadroom = std::size_t(64) << 20;
    static const std::uintptr_t heapStart = [] {
        mallopt(M_TOP_PAD, static_cast<int>(kHeadroom));
        // Setting the pad stops glibc from raising the size from which it
        // serves requests by mmap as blocks that size are freed; this is the
        // most it would raise it to. Up to there, blocks come from the heap
        // and its huge pages, and are reused rather than mapped again.
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeadroom / 2));
        return reinterpret_cast<std::uintptr_t>(sbrk(0));
    }();
    // Too little free at the top: one request just bigger than what is free
    // makes the heap grow by the headroom at once.
    const std::size_t topFree = mallinfo2().keepcost;
    if (topFree < kHeadroom / 4) {
        // Through a volatile pointer: the compiler may drop a block that is
        // freed unused.
        void* volatile grown = std::malloc(topFree + 64);
        std::free(grown);
    }
    // The advice belongs to the mapping: a part the heap grew by since the
    // last call has none yet.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (heapStart + page - 1) / page * page;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(sbrk(0)) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}
