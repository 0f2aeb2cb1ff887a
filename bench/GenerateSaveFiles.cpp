// Writes realistic costume.sav files for the benchmark: thumbnails are PNGs of
// drawn pixel data (gradients, shapes and sensor-like noise, so they compress
// like real renders), parameters are trees of about 120 leaves.
//
//   costume_bench_generate OUT.sav SLOTS full|small [SEED]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <lodepng.h>
#include <nlohmann/json.hpp>

#include "core/files/SafeFileWrite.h"
#include "core/savefile/SaveFile.h"
#include "core/picture/Base64.h"

using nlohmann::json;

namespace {

std::string ThumbnailBase64(std::mt19937& random)
{
    const unsigned width = 186;
    const unsigned height = 186;
    std::vector<unsigned char> pixels(width * height * 4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 2.2);
    const double hue = unit(random) * 6.283;
    const double cx = 60 + unit(random) * 30;
    const double cy = 50 + unit(random) * 30;
    const double radius = 25 + unit(random) * 20;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const double t = static_cast<double>(y) / height;
            double r = 90 + 80 * std::sin(hue + t * 2.0);
            double g = 100 + 70 * std::sin(hue + 2.1 + t * 1.5);
            double b = 120 + 60 * std::sin(hue + 4.2 + x * 0.01);
            const double dx = x - cx;
            const double dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            unsigned char alpha = 255;
            if (d < radius) { // a shaded figure in front of the background
                const double shade = 1.0 - d / radius * 0.6;
                r = 230 * shade;
                g = 180 * shade;
                b = 150 * shade;
            } else if (y > 140 && (x / 12 + y / 12) % 2 == 0) {
                r *= 0.6;
                g *= 0.6;
                b *= 0.6;
            }
            if (x < 5 || y < 5 || x >= width - 4 || y >= height - 4)
                alpha = 0;
            auto clamp = [](double v) {
                return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            unsigned char* p = &pixels[(y * width + x) * 4];
            p[0] = clamp(r + noise(random));
            p[1] = clamp(g + noise(random));
            p[2] = clamp(b + noise(random));
            p[3] = alpha;
        }
    }
    std::vector<unsigned char> png;
    if (lodepng::encode(png, pixels, width, height) != 0) {
        std::fprintf(stderr, "PNG encoding failed\n");
        std::exit(1);
    }
    return EncodeBase64(png.data(), static_cast<std::uint32_t>(png.size()));
}

double Real(std::mt19937& random, double low, double high)
{
    std::uniform_real_distribution<double> d(low, high);
    // Rounded like a game's float printed as decimal text.
    return std::round(d(random) * 1e6) / 1e6;
}

json FullParameters(std::mt19937& random, int slot)
{
    json p;
    p["characterKind"] = slot % 5;
    p["bodyShape"] = {{"height", Real(random, 0.8, 1.2)},
                      {"weight", Real(random, 0.8, 1.2)},
                      {"headSize", Real(random, 0.9, 1.1)},
                      {"proportions", json::array()}};
    for (int i = 0; i < 20; ++i)
        p["bodyShape"]["proportions"].push_back(Real(random, -1, 1));
    json colors = json::array();
    for (const char* part : {"skin", "hair", "eyeLeft", "eyeRight", "top", "bottom", "shoes", "accent"})
        colors.push_back({{"part", part},
                          {"r", Real(random, 0, 1)},
                          {"g", Real(random, 0, 1)},
                          {"b", Real(random, 0, 1)},
                          {"a", 1.0}});
    p["colors"] = colors; // 8 x 5 = 40 leaves
    json accessories = json::array();
    for (int i = 0; i < 6; ++i)
        accessories.push_back({{"id", "acc_" + std::to_string(random() % 500)},
                               {"enabled", random() % 2 == 0},
                               {"offset", {Real(random, -0.5, 0.5), Real(random, -0.5, 0.5), Real(random, -0.5, 0.5)}},
                               {"scale", Real(random, 0.5, 1.5)},
                               {"layer", static_cast<int>(random() % 8) - 2}});
    p["accessories"] = accessories; // 6 x 7 = 42 leaves
    p["face"] = {{"eyeShape", static_cast<int>(random() % 30)},
                 {"mouthShape", static_cast<int>(random() % 30)},
                 {"browAngle", Real(random, -30, 30)},
                 {"freckles", random() % 3 == 0},
                 {"expression", "smile"}};
    p["hairStyle"] = "style_" + std::to_string(random() % 80);
    p["voicePitch"] = Real(random, 0.5, 2.0);
    p["tags"] = {"saved", "slot" + std::to_string(slot), u8"\u00e9t\u00e9"};
    p["motion"] = {{"idle", static_cast<int>(random() % 12)}, {"walkSpeed", Real(random, 0.5, 1.5)}, {"extra", nullptr}};
    return p; // about 120 leaves
}

json SmallParameters(std::mt19937& random, int slot)
{
    return {{"characterKind", slot % 5},
            {"height", Real(random, 0.8, 1.2)},
            {"hairStyle", "style_" + std::to_string(random() % 80)},
            {"colors", {Real(random, 0, 1), Real(random, 0, 1), Real(random, 0, 1)}}};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.sav SLOTS full|small [SEED]\n", argv[0]);
        return 2;
    }
    const int slots = std::atoi(argv[2]);
    const bool full = std::string(argv[3]) == "full";
    std::mt19937 random(argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 11u);

    CostumeSaveData data;
    data.saveFileVersion = 3;
    data.dictionary = json::object();
    for (int i = 0; i < slots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Player%03d", i);
        json record;
        record["allowR15Mode"] = random() % 4 != 0;
        record["costumeParameter"] = full ? FullParameters(random, i) : SmallParameters(random, i);
        if (full)
            record["base64ThumbnailImage"] = ThumbnailBase64(random);
        data.dictionary[name] = std::move(record);
    }
    WriteFileSafely(argv[1], SerialiseSaveFile(data));
    return 0;
}
