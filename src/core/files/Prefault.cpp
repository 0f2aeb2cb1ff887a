#include "core/files/Prefault.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
#if __GLIBC_PREREQ(2, 33)
#include <malloc.h>
// glibc's heap, with mallinfo2 to ask how much is free at its top.
#define COSTUME_HEAP_HUGE_PAGES 1
#endif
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
#if defined(COSTUME_HEAP_HUGE_PAGES)
    // Where the system counts address space against a limit
    // (vm.overcommit_memory = 2), untouched headroom is not free: leave the
    // heap as it is.
    static const bool strictAccounting = [] {
        FILE* setting = std::fopen("/proc/sys/vm/overcommit_memory", "r");
        int mode = 0;
        if (setting) {
            if (std::fscanf(setting, "%d", &mode) != 1)
                mode = 0;
            std::fclose(setting);
        }
        return mode == 2;
    }();
    if (strictAccounting)
        return;
    // The heap grows in steps of this much, and keeps this much free at its
    // top when it shrinks: room for the tree of a file several times the
    // game's slot limit. Untouched, it costs address space only.
    constexpr std::size_t kHeadroom = std::size_t(256) << 20;
    // The most glibc would raise, by itself, the size from which it serves
    // requests by mmap; setting the pad stops it from raising it at all.
    // Up to there, blocks come from the heap and its huge pages, and are
    // reused rather than mapped again.
    constexpr std::size_t kMmapThreshold = std::size_t(32) << 20;
    static const std::uintptr_t heapStart = [] {
        mallopt(M_TOP_PAD, static_cast<int>(kHeadroom));
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold));
        return reinterpret_cast<std::uintptr_t>(sbrk(0));
    }();
    // Little free at the top: one request just bigger than what is free
    // makes the heap grow by the headroom at once. It touches only the page
    // where the next objects go anyway. Through a volatile pointer: the
    // compiler may drop a block that is freed unused.
    const std::size_t topFree = mallinfo2().keepcost;
    if (topFree + 64 < kMmapThreshold) {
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
