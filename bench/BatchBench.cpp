// The costume document's batch operations on a big save file, timed without
// a window: removing every other slot up to COUNT of them as one step, its
// Undo and Redo, then adding the given costume pictures as new slots. Prints
// one JSON line of milliseconds.
//
//   costume_bench_batch FILE COUNT [PICTURE...]

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/CostumeDocument.h"

namespace {
double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// This process's CPU time: on a shared machine the wall time says more about
// the neighbours.
double CpuMs()
{
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

bool Check(const DocumentOutcome& outcome, const char* what)
{
    if (outcome.Done())
        return true;
    std::fprintf(stderr, "%s: not done (%d) %s\n", what, static_cast<int>(outcome.result), outcome.why.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE COUNT [PICTURE...]\n", argv[0]);
        return 2;
    }
    CostumeDocument document;
    auto start = std::chrono::steady_clock::now();
    if (!Check(document.Open(argv[1]), "open"))
        return 1;
    const double openMs = Ms(start);
    // A view that follows each change, as the window's list does.
    std::size_t heard = 0;
    document.Listen([&heard](const DocumentChange&) { ++heard; });

    const std::size_t count = std::strtoul(argv[2], nullptr, 10);
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < document.SlotCount() && rows.size() < count; row += 2)
        rows.push_back(row);
    start = std::chrono::steady_clock::now();
    double cpu = CpuMs();
    if (!Check(document.DeleteRows(rows), "remove"))
        return 1;
    const double removeMs = Ms(start), removeCpuMs = CpuMs() - cpu;
    start = std::chrono::steady_clock::now();
    if (!Check(document.Undo(), "undo"))
        return 1;
    const double undoMs = Ms(start);
    start = std::chrono::steady_clock::now();
    if (!Check(document.Redo(), "redo"))
        return 1;
    const double redoMs = Ms(start);

    std::vector<std::filesystem::path> pictures(argv + 3, argv + argc);
    double addMs = 0, addCpuMs = 0;
    std::size_t added = 0;
    if (!pictures.empty()) {
        start = std::chrono::steady_clock::now();
        cpu = CpuMs();
        const DocumentOutcome outcome = document.AddPictures(pictures);
        addMs = Ms(start);
        addCpuMs = CpuMs() - cpu;
        if (!Check(outcome, "add"))
            return 1;
        added = outcome.rows.size();
    }
    std::printf("{\"slots\": %zu, \"openMs\": %.1f, \"removed\": %zu, \"removeMs\": %.1f, \"removeCpuMs\": %.1f, "
                "\"undoMs\": %.1f, \"redoMs\": %.1f, \"added\": %zu, \"addMs\": %.1f, \"addCpuMs\": %.1f, "
                "\"changesHeard\": %zu}\n",
                document.SlotCount(), openMs, rows.size(), removeMs, removeCpuMs, undoMs, redoMs, added, addMs,
                addCpuMs, heard);
    return 0;
}
