// The memory the edit history holds after 100 Overwrites, each on another
// slot of a save file, done the way the window does them: read the picture,
// store its texts in a copy of the record, hand the copy to the history.
// Prints one JSON line: the history's own count of its bytes, how much the
// process grew, the document's size for comparison, and the time per step.
// With RECORD_MB, the picture's parameters carry that many MB more and every
// Overwrite replaces the same slot, so each step keeps a record that large.
//
//   costume_bench_history FILE [STEPS] [RECORD_MB]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/savefile/LoadCostumeSave.h"
#include "core/history/EditHistory.h"
#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/ThumbnailText.h"

#include "ProcessMemory.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [STEPS]\n", argv[0]);
        return 2;
    }
    const int steps = argc > 2 ? std::atoi(argv[2]) : 100;
    const int recordMiB = argc > 3 ? std::atoi(argv[3]) : 0;
    std::string why;
    std::optional<LoadedCostumeSave> save = LoadCostumeSave(argv[1], why);
    if (!save) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    CostumeSaveData data = std::move(save->data);
    KeyVectorOrder order(std::move(save->slotNames));
    std::uint32_t counter = 0;
    MainDocument document{data, order, counter};
    if (order.Count() == 0)
        return 1;

    // One picture, made from the middle slot, overwrites every other slot in turn.
    nlohmann::json model = data.dictionary.at(order.KeyAt(order.Count() / 2));
    if (recordMiB > 0)
        model["costumeParameter"]["padding"] = std::string(static_cast<std::size_t>(recordMiB) << 20, 'x');
    const std::optional<std::string> base =
        DecodeBase64(ThumbnailText(data, model).value_or(std::string_view()));
    if (!base) {
        std::fprintf(stderr, "no thumbnail to build a picture from\n");
        return 1;
    }
    std::string picture;
    std::string error;
    if (!BuildCostumePicture(*base, model, picture, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    EditHistory history;
    const long before = ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        const std::size_t row = recordMiB > 0 ? order.Count() / 2 : (static_cast<std::size_t>(i) * 7) % order.Count();
        const std::string key = order.KeyAt(row);
        CostumePictureTexts texts;
        if (!ReadCostumePicture(picture, texts, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        nlohmann::json record = data.dictionary.at(key);
        ApplyCostumePicture(record, std::move(texts));
        history.Do(document, MakeReplaceValueStep(kOverwriteStep, key, row, {}, std::move(record)));
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long grown = StatusKiB("VmRSS") - before;
    const long peakGrown = StatusKiB("VmHWM") - before;

    std::printf("{\"slots\":%zu,\"overwrites\":%d,\"history_steps\":%zu,\"history_bytes\":%zu,"
                "\"history_mib\":%.1f,\"dropped_steps\":%zu,\"rss_growth_mib\":%.1f,\"peak_growth_mib\":%.1f,"
                "\"document_mib\":%.1f,\"ms_per_overwrite\":%.2f}\n",
                order.Count(), steps, history.StepCount(), history.Bytes(), history.Bytes() / 1048576.0,
                history.DroppedSteps(), grown / 1024.0, peakGrown / 1024.0, JsonBytes(data.dictionary) / 1048576.0,
                ms / steps);
    return 0;
}
