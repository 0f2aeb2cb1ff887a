// The save search at start-up on a crowded made-up home: LIBRARIES Steam
// libraries listed in libraryfolders.vdf, each with PREFIXES compatibility
// prefixes (half of them with the Windows user folder a real prefix has), and
// no save. Prints the time of each of three searches and how many prefixes
// there were.
//
//   costume_bench_search FOLDER [LIBRARIES] [PREFIXES]
//
// FOLDER is made once and kept (a tmpfs such as /dev/shm builds it fastest);
// a second run on it measures the search alone.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/locate/SaveSearch.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: costume_bench_search FOLDER [LIBRARIES] [PREFIXES]\n");
        return 2;
    }
    const fs::path root = argv[1];
    const int libraries = argc > 2 ? std::atoi(argv[2]) : 64;
    const int prefixes = argc > 3 ? std::atoi(argv[3]) : 4096;
    const fs::path steam = root / ".local/share/Steam";
    const fs::path list = steam / "steamapps/libraryfolders.vdf";
    if (!fs::exists(list)) {
        std::string text = "\"libraryfolders\"\n{\n";
        for (int library = 0; library < libraries; ++library) {
            const fs::path path = root / ("library" + std::to_string(library));
            text += "\t\"" + std::to_string(library) + "\" { \"path\" \"" + path.string() + "\" }\n";
            for (int prefix = 0; prefix < prefixes; ++prefix) {
                const fs::path folder = path / "steamapps/compatdata" / std::to_string(100000 + prefix);
                fs::create_directories(prefix % 2 ? folder : folder / "pfx/drive_c/users/steamuser");
            }
        }
        fs::create_directories(list.parent_path());
        std::ofstream(list) << text << "}\n";
    }
    HomeEnvironment environment;
    environment.home = root.string();
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t found = FindSaveFiles(environment).size();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("search %d: %.3f s, %zu saves, %d libraries x %d prefixes\n", run + 1, seconds, found, libraries,
                    prefixes);
    }
    return 0;
}
