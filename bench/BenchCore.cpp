// One measured run of the editor's core on one save file, in a fresh process
// so that memory figures start clean. Prints one JSON line:
//   load: read and stamp the file (as File > Open does), parse the outer
//         layer, accept it, decode the inner layer into CostumeSaveData and
//         list the slot names; then the same twice more in this process, each
//         while the document before it is still held, as a second and third
//         File > Open would (load2, load3);
//   save: build the whole text the editor's Save writes for the loaded
//         document (slots in list order under the Player names);
//   show: find one slot by key, print its parameter tree and decode its
//         thumbnail through the views' one decoder;
//   export: build the slot's costume picture (its thumbnail as the base
//         image, the three texts embedded);
//   import: read that picture back and store its texts in a copy of the record.
// Memory is the peak resident size above the state before each step. Each
// time is wall-clock time, with the CPU time of the whole process beside it
// (the two differ when a step waits, or when it runs on more than one core).
// The line also says whether the system gives huge pages (`thp`, from
// /sys/kernel/mm/transparent_hugepage/enabled) and how much of a freshly read
// file's buffer, and of the loaded document, they back (`buffer_huge_kib`,
// `document_huge_kib`, from AnonHugePages in /proc/self/smaps_rollup).
//
// The heap keeps room for loaded trees as the editor and costume-tool let it
// (UseHeapRoomForLoading); with --no-heap-room it is left as the system set
// it, to measure what the room adds beyond huge pages for the file's buffer.
//
//   costume_bench_core FILE SLOTKEY [--no-heap-room]

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/files/FileBytes.h"
#include "core/files/HeapRoom.h"
#include "core/savefile/LoadCostumeSave.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/ThumbnailText.h"
#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "core/picture/ThumbnailDecoder.h"

#include "ProcessMemory.h"

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the whole process, every thread included, in milliseconds.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The selected word of /sys/kernel/mm/transparent_hugepage/enabled
// ("always", "madvise" or "never"), or "unknown".
std::string HugePageMode()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    const auto open = line.find('[');
    const auto close = line.find(']', open);
    if (open == std::string::npos || close == std::string::npos)
        return "unknown";
    return line.substr(open + 1, close - open - 1);
}

// Anonymous memory of this process backed by transparent huge pages, in KiB.
long HugePagesKiB()
{
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    const std::string prefix = "AnonHugePages:";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

class Stopwatch
{
public:
    Timing Read() const { return Timing{Since(m_wall), CpuMs() - m_cpu}; }

private:
    std::chrono::steady_clock::time_point m_wall = std::chrono::steady_clock::now();
    double m_cpu = CpuMs();
};

struct Loaded
{
    CostumeSaveData data;
    std::vector<std::string> listed;
    FileStamp stamp;
    double readMs = 0;
};

// What File > Open does with a file, short of the window: false when the
// file is refused or its inner layer is faulty.
bool Load(const std::string& path, Loaded& loaded)
{
    LoadProblem problem;
    LoadTimes times;
    std::optional<LoadedCostumeSave> save = LoadCostumeSaveTimed(path, problem, times);
    if (!save)
        return false;
    loaded.data = std::move(save->data);
    loaded.listed = std::move(save->slotNames);
    loaded.stamp = save->stamp;
    loaded.readMs = times.readMs;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE SLOTKEY [--no-heap-room]\n", argv[0]);
        return 2;
    }
    const bool heapRoom = !(argc > 3 && std::string_view(argv[3]) == "--no-heap-room") && UseHeapRoomForLoading();
    const std::string path = argv[1];

    const std::string hugePageMode = HugePageMode();
    // How much of a freshly read file's buffer huge pages back. Untimed, and
    // before the loads: a buffer this big is given back to the system when
    // freed, so it leaves nothing behind for them.
    long bufferHuge = 0;
    {
        std::string text;
        ReadFileBytes(path, text);
        bufferHuge = HugePagesKiB();
    }

    // The first load, in a fresh process, as at start-up.
    long base = ResetPeak();
    Stopwatch watch;
    auto current = std::make_unique<Loaded>();
    if (!Load(path, *current)) {
        std::fprintf(stderr, "refused\n");
        return 1;
    }
    const Timing load = watch.Read();
    const long loadPeak = StatusKiB("VmHWM") - base;
    const double readMs = current->readMs;
    const long documentHuge = HugePagesKiB();

    // A second and a third File > Open of the same file: each new document is
    // built while the one before is still held, then replaces it.
    Timing again[2];
    Timing built[2];
    long againPeak[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        base = ResetPeak();
        watch = Stopwatch();
        auto next = std::make_unique<Loaded>();
        if (!Load(path, *next)) {
            std::fprintf(stderr, "refused the second time\n");
            return 1;
        }
        // Before and after the one before is given back.
        built[i] = watch.Read();
        current = std::move(next);
        again[i] = watch.Read();
        againPeak[i] = StatusKiB("VmHWM") - base;
    }
    CostumeSaveData& data = current->data;
    const std::vector<std::string>& listed = current->listed;

    base = ResetPeak();
    watch = Stopwatch();
    std::string saved = SerialiseSaveFileInListOrder(data, listed);
    const Timing save = watch.Read();
    const long savePeak = StatusKiB("VmHWM") - base;
    const std::size_t savedBytes = saved.size();
    saved = std::string();

    auto start = std::chrono::steady_clock::now();
    const nlohmann::json& record = data.dictionary.at(argv[2]);
    const std::string tree = record.at("costumeParameter").dump(2);
    unsigned width = 0;
    unsigned height = 0;
    const std::optional<std::string_view> thumbnail = ThumbnailText(data, record);
    if (thumbnail) {
        std::string why;
        const std::optional<ThumbnailPicture> picture = DecodeThumbnail(*thumbnail, why);
        if (picture) {
            width = picture->width;
            height = picture->height;
        }
    }
    const double showMs = Since(start);

    double exportMs = -1;
    double importMs = -1;
    if (thumbnail) {
        const std::string base = DecodeBase64(*thumbnail).value_or(std::string());
        const std::string_view basePng(base);
        std::string picture;
        std::string error;
        start = std::chrono::steady_clock::now();
        if (!BuildCostumePicture(basePng, record, picture, error)) {
            std::fprintf(stderr, "export failed: %s\n", error.c_str());
            return 1;
        }
        exportMs = Since(start);

        start = std::chrono::steady_clock::now();
        CostumePictureTexts texts;
        nlohmann::json copy = record;
        if (!ReadCostumePicture(picture, texts, error)) {
            std::fprintf(stderr, "import failed: %s\n", error.c_str());
            return 1;
        }
        ApplyCostumePicture(copy, std::move(texts));
        importMs = Since(start);
        if (copy != record)
            std::fprintf(stderr, "note: the imported record differs from the exported one\n");
    }

    std::printf("{\"slots\":%zu,\"heap_room\":%s,\"thp\":\"%s\",\"buffer_huge_kib\":%ld,\"document_huge_kib\":%ld,"
                "\"read_ms\":%.2f,\"load_ms\":%.2f,\"load_cpu_ms\":%.2f,\"load_peak_kib\":%ld,"
                "\"load2_ms\":%.2f,\"load2_cpu_ms\":%.2f,\"load2_peak_kib\":%ld,"
                "\"load3_ms\":%.2f,\"load3_cpu_ms\":%.2f,\"load3_peak_kib\":%ld,"
                "\"load2_built_ms\":%.2f,\"load3_built_ms\":%.2f,"
                "\"save_ms\":%.2f,\"save_cpu_ms\":%.2f,\"save_peak_kib\":%ld,"
                "\"saved_bytes\":%zu,\"show_ms\":%.3f,\"export_ms\":%.3f,\"import_ms\":%.3f,\"tree_bytes\":%zu,\"thumb\":\"%ux%u\"}\n",
                listed.size(), heapRoom ? "true" : "false", hugePageMode.c_str(), bufferHuge, documentHuge, readMs, load.wallMs, load.cpuMs,
                loadPeak, again[0].wallMs, again[0].cpuMs, againPeak[0], again[1].wallMs, again[1].cpuMs,
                againPeak[1], built[0].wallMs, built[1].wallMs, save.wallMs, save.cpuMs, savePeak, savedBytes, showMs, exportMs, importMs, tree.size(),
                width, height);
    return 0;
}
