// What backing new memory costs on this machine, apart from the editor: maps
// and backs (huge pages asked for, as the file reader does) three buffers the
// size of the 999-slot file, A, then B while A is still held, then C after A
// is given back. On a virtual machine that hands free memory back to its host
// (Linux free page reporting), memory the system has not used lately costs
// the host's work too: B, which needs memory beyond what was just given back,
// can take many times as long as A or C. A second File > Open, which builds
// the new document while the old one is held, is in B's place. Run it twice
// in a row and after a pause of a few seconds to see both cases.
//
//   costume_bench_fresh_memory [MiB]

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>

#include "core/files/Prefault.h"

namespace {

double Back(char*& buffer, std::size_t size)
{
    const auto start = std::chrono::steady_clock::now();
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        std::exit(1);
    }
    buffer = static_cast<char*>(mapped);
    PrefaultBigBuffer(buffer, size);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 88;
    const std::size_t size = mib << 20;
    char* a = nullptr;
    char* b = nullptr;
    char* c = nullptr;
    const double first = Back(a, size);
    const double held = Back(b, size);
    munmap(a, size);
    const double after = Back(c, size);
    std::printf("{\"mib\":%zu,\"first_ms\":%.1f,\"while_first_held_ms\":%.1f,\"after_first_freed_ms\":%.1f}\n", mib,
                first, held, after);
    munmap(b, size);
    munmap(c, size);
    return 0;
}
