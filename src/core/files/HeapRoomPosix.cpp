#include "core/files/HeapRoom.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
#if __GLIBC_PREREQ(2, 33)
// glibc's heap, with mallinfo2 to ask how much is free at its top.
#define COSTUME_HEAP_ROOM 1
#endif
#endif

namespace {

#if defined(COSTUME_HEAP_ROOM)
// The heap grows in steps of this much, and keeps this much free at its top
// when it shrinks: room for the tree of a file several times the game's slot
// limit. Untouched, it costs address space only.
constexpr std::size_t kHeadroom = std::size_t(256) << 20;
// The most glibc would raise, by itself, the size from which it serves
// requests by mmap; setting the pad stops it from raising it at all. Up to
// there, blocks come from the heap and its huge pages, and are reused rather
// than mapped again.
constexpr std::size_t kMmapThreshold = std::size_t(32) << 20;

// Where the heap started when the room was taken; 0 while it is not.
std::uintptr_t g_heapStart = 0;

// The system counts address space against a limit (vm.overcommit_memory = 2):
// untouched room is not free there.
bool StrictOvercommit()
{
    FILE* setting = std::fopen("/proc/sys/vm/overcommit_memory", "r");
    int mode = 0;
    if (setting) {
        if (std::fscanf(setting, "%d", &mode) != 1)
            mode = 0;
        std::fclose(setting);
    }
    return mode == 2;
}

bool Limited(int resource)
{
    rlimit limit{};
    return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}
#endif

} // namespace

bool UseHeapRoomForLoading()
{
#if defined(COSTUME_HEAP_ROOM)
    if (g_heapStart)
        return true;
    // Under a limit on the process's address space or data, the room would
    // be counted in full: a file that fits without it would not load.
    if (StrictOvercommit() || Limited(RLIMIT_AS) || Limited(RLIMIT_DATA))
        return false;
    if (!mallopt(M_TOP_PAD, static_cast<int>(kHeadroom)) || !mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold)))
        return false;
    g_heapStart = reinterpret_cast<std::uintptr_t>(sbrk(0));
    PrepareHeapForManyObjects();
    return true;
#else
    return false;
#endif
}

void PrepareHeapForManyObjects()
{
#if defined(COSTUME_HEAP_ROOM)
    if (!g_heapStart)
        return;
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
    const std::uintptr_t first = (g_heapStart + page - 1) / page * page;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(sbrk(0)) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void GiveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
