// One measured run of the editor's core on one save file, in a fresh process
// so that memory figures start clean. Prints one JSON line:
//   load: read the file, parse the outer layer, accept it, decode the inner
//         layer into CostumeSaveData and list the slot names;
//   save: build the whole text the editor's Save writes for the loaded
//         document (slots in list order under the Player names);
//   show: find one slot by key, print its parameter tree and decode its
//         thumbnail (Base64, then PNG);
//   export: build the slot's costume picture (its thumbnail as the base
//         image, the three texts embedded);
//   import: read that picture back and store its texts in a copy of the record.
// Memory is the peak resident size above the state before each step.
//
//   costume_bench_core FILE SLOTKEY

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <lodepng.h>
#include <nlohmann/json.hpp>

#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
#include "core/picture/CostumePicture.h"

#include "ProcessMemory.h"

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<unsigned char> DecodeBase64(const std::string& text)
{
    static int table[256];
    static bool ready = false;
    if (!ready) {
        for (int& v : table)
            v = -1;
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
        ready = true;
    }
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        if (table[c] < 0)
            break;
        buffer = (buffer << 6) | static_cast<unsigned>(table[c]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>(buffer >> bits));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE SLOTKEY\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];

    long base = ResetPeak();
    auto start = std::chrono::steady_clock::now();
    CostumeSaveData data;
    std::vector<std::string> listed;
    double readMs = 0;
    double outerMs = 0;
    double innerMs = 0;
    {
        nlohmann::json outer;
        {
            std::string text;
            ReadFileBytes(path, text);
            readMs = Since(start);
            outer = ParseJsonText(std::move(text));
            outerMs = Since(start) - readMs;
        }
        if (FindRefusal(outer)) {
            std::fprintf(stderr, "refused\n");
            return 1;
        }
        const auto decodeStart = std::chrono::steady_clock::now();
        data = DecodeCostumeSaveData(std::move(outer));
        innerMs = Since(decodeStart);
        listed = SlotNames(data.dictionary);
    }
    const double loadMs = Since(start);
    const long loadPeak = StatusKiB("VmHWM") - base;

    base = ResetPeak();
    start = std::chrono::steady_clock::now();
    std::string saved = SerialiseSaveFileInListOrder(data, listed);
    const double saveMs = Since(start);
    const long savePeak = StatusKiB("VmHWM") - base;
    const std::size_t savedBytes = saved.size();
    saved = std::string();

    start = std::chrono::steady_clock::now();
    const nlohmann::json& record = data.dictionary.at(argv[2]);
    const std::string tree = record.at("costumeParameter").dump(2);
    unsigned width = 0;
    unsigned height = 0;
    if (record.contains("base64ThumbnailImage") && record["base64ThumbnailImage"].is_string()) {
        const std::vector<unsigned char> png = DecodeBase64(record["base64ThumbnailImage"].get_ref<const std::string&>());
        std::vector<unsigned char> pixels;
        lodepng::decode(pixels, width, height, png);
    }
    const double showMs = Since(start);

    double exportMs = -1;
    double importMs = -1;
    if (record.contains("base64ThumbnailImage") && record["base64ThumbnailImage"].is_string()) {
        const std::vector<unsigned char> base = DecodeBase64(record["base64ThumbnailImage"].get_ref<const std::string&>());
        const std::string_view basePng(reinterpret_cast<const char*>(base.data()), base.size());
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

    std::printf("{\"slots\":%zu,\"read_ms\":%.2f,\"outer_ms\":%.2f,\"inner_ms\":%.2f,\"load_ms\":%.2f,\"load_peak_kib\":%ld,\"save_ms\":%.2f,\"save_peak_kib\":%ld,"
                "\"saved_bytes\":%zu,\"show_ms\":%.3f,\"export_ms\":%.3f,\"import_ms\":%.3f,\"tree_bytes\":%zu,\"thumb\":\"%ux%u\"}\n",
                listed.size(), readMs, outerMs, innerMs, loadMs, loadPeak, saveMs, savePeak, savedBytes, showMs, exportMs, importMs, tree.size(), width, height);
    return 0;
}
