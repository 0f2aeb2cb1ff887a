// Writes realistic costume.sav files for the benchmark: thumbnails are PNGs of
// drawn pixel data (gradients, shapes and sensor-like noise, so they compress
// like real renders), parameters are trees of about 120 leaves.
//
//   costume_bench_generate OUT.sav SLOTS full|small|bomb1|bombrgba|edge1|edgergba [SEED]
//
// bomb1 and bombrgba give every slot the same hostile thumbnail: a PNG of a
// few kilobytes whose header declares 4096 x 4096 pixels (1-bit grey, or
// 8-bit RGBA), its image data all zeros. edge1 and edgergba do the same at
// 512 x 512, the most pixels the window still decodes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <lodepng.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include "core/files/SafeFileWrite.h"
#include "core/savefile/SaveFile.h"
#include "core/picture/Base64.h"

using nlohmann::json;

namespace {

std::string ThumbnailBase64(std::mt19937& random)
{
    const unsigned width = 186;
    const unsigned height = 186;
    // Four bytes per pixel in RGBA order: 186 x 186 x 4 = 138384 bytes before compression.
    std::vector<unsigned char> pixels(width * height * 4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 2.2);
    // One draw per slot, about a full turn in radians, shifts all three sine channels so each
    // slot's background has its own colours.
    const double hue = unit(random) * 6.283;
    // The figure's centre lies between 60 and 90 across and 50 and 80 down, with a radius of 25 to
    // 45. The farthest right edge is 90 + 45 = 135, well inside the 186-pixel picture.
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
                // Shade runs from 1 at the centre to 0.4 at the rim. Halfway out it is 1 - 0.5 *
                // 0.6 = 0.7, giving r = 161.
                const double shade = 1.0 - d / radius * 0.6;
                r = 230 * shade;
                g = 180 * shade;
                b = 150 * shade;
            } else if (y > 140 && (x / 12 + y / 12) % 2 == 0) {
                r *= 0.6;
                g *= 0.6;
                b *= 0.6;
            }
            // A transparent frame: columns and rows 0 to 4 on the left and top, and 182 to 185 on
            // the right and bottom, so five pixels on one side and four on the other.
            if (x < 5 || y < 5 || x >= width - 4 || y >= height - 4)
                alpha = 0;
            auto clamp = [](double v) {
                // Clamps before the cast, since the figure's 230 plus noise can pass 255 and an
                // out-of-range double cannot be converted to unsigned char.
                return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            unsigned char* p = &pixels[(y * width + x) * 4];
            // Noise is drawn separately for each colour channel, three draws per pixel. Alpha gets
            // none, so edges stay fully transparent.
            p[0] = clamp(r + noise(random));
            p[1] = clamp(g + noise(random));
            p[2] = clamp(b + noise(random));
            p[3] = alpha;
        }
    }
    std::vector<unsigned char> png;
    // lodepng's default encode takes 8-bit RGBA and returns nonzero on failure. The program stops
    // rather than write a file with a missing picture.
    if (lodepng::encode(png, pixels, width, height) != 0) {
        std::fprintf(stderr, "PNG encoding failed\n");
        std::exit(1);
    }
    return EncodeBase64(png.data(), static_cast<std::uint32_t>(png.size()));
}

// Writes one PNG chunk: the data length as four big-endian bytes (type excluded), the four-letter
// type, the data, then a CRC-32 over type and data. An empty IEND gives 00 00 00 00, "IEND", then
// its CRC.
void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        png += static_cast<char>((length >> shift) & 0xFF);
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.data()),
                            static_cast<uInt>(typed.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        png += static_cast<char>((crc >> shift) & 0xFF);
}

// Most significant byte first, as PNG headers need: 512 becomes 00 00 02 00.
std::string BigEndian(std::uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

// A square PNG of zeros, 1-bit grey or 8-bit RGBA, compressed as far as
// deflate goes.
std::string BombBase64(bool rgba, std::uint32_t side)
{
    // Each scanline starts with a filter-type byte. At 4096 RGBA that is 1 + 16384 = 16385 bytes;
    // at 4096 1-bit grey, 1 + 512 = 513.
    const std::uint64_t rowBytes = 1 + (rgba ? side * 4 : side / 8);
    // IHDR's 13 bytes are width, height, bit depth (8 or 1), colour type (6 for RGBA, 0 for grey)
    // and three zero bytes for compression, filter and interlace.
    std::string ihdr = BigEndian(side) + BigEndian(side);
    ihdr += static_cast<char>(rgba ? 8 : 1);
    ihdr += static_cast<char>(rgba ? 6 : 0);
    ihdr += std::string(3, '\0');
    z_stream stream{};
    deflateInit(&stream, 9);
    // Zeros are fed at most 1 MiB at a time. The 4096 RGBA image is 16385 x 4096, about 67 million
    // bytes, which takes many rounds; the 512 grey one (65 x 512 = 33280 bytes) needs a single
    // round that is already the finishing one.
    const std::vector<unsigned char> zeros(1 << 20);
    std::string idat;
    std::vector<unsigned char> out(1 << 16);
    for (std::uint64_t left = rowBytes * side; ;) {
        const std::uint64_t now = std::min<std::uint64_t>(left, zeros.size());
        stream.next_in = const_cast<unsigned char*>(zeros.data());
        stream.avail_in = static_cast<uInt>(now);
        left -= now;
        // Only the round that uses up the last input asks deflate to finish the stream.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // Keeps draining while deflate fills the 64 KiB output buffer completely; a partly filled
        // buffer means this round's output is all out.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, flush);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        // Leaves only once the finishing round has produced the end of the stream.
        if (flush == Z_FINISH && result == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    // The eight-byte PNG signature.
    std::string png = "\x89PNG\r\n\x1A\n";
    AppendChunk(png, "IHDR", ihdr);
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", "");
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(png.data()), static_cast<std::uint32_t>(png.size()));
}

// Uniform between low and high, rounded to six decimals: 0.83456789 becomes 0.834568.
double Real(std::mt19937& random, double low, double high)
{
    std::uniform_real_distribution<double> d(low, high);
    // Rounded like a game's float printed as decimal text.
    return std::round(d(random) * 1e6) / 1e6;
}

// Leaves: 1 kind, 23 in bodyShape, 40 colours, 42 accessories, 5 face, hair, pitch, 3 tags and 3
// motion, 119 in all. Values inside each braced list are drawn left to right, so a seed always
// gives the same tree.
json FullParameters(std::mt19937& random, int slot)
{
    json p;
    // The kind cycles 0 to 4 with the slot number.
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
    // The third tag puts non-ASCII text into every slot.
    p["tags"] = {"saved", "slot" + std::to_string(slot), u8"\u00e9t\u00e9"};
    // The null gives a JSON null leaf.
    p["motion"] = {{"idle", static_cast<int>(random() % 12)}, {"walkSpeed", Real(random, 0.5, 1.5)}, {"extra", nullptr}};
    return p; // about 120 leaves
}

json SmallParameters(std::mt19937& random, int slot)
{
    // Four keys and six leaves; main gives small slots no thumbnail.
    return {{"characterKind", slot % 5},
            {"height", Real(random, 0.8, 1.2)},
            {"hairStyle", "style_" + std::to_string(random() % 80)},
            {"colors", {Real(random, 0, 1), Real(random, 0, 1), Real(random, 0, 1)}}};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.sav SLOTS full|small|bomb1|bombrgba|edge1|edgergba [SEED]\n", argv[0]);
        return 2;
    }
    // A non-number for SLOTS reads as 0 and writes an empty dictionary.
    const int slots = std::atoi(argv[2]);
    const std::string kind = argv[3];
    // Every kind but "small" gets full parameters, including the bomb and edge kinds and any
    // unknown word.
    const bool full = kind != "small";
    const bool rgba = kind == "bombrgba" || kind == "edgergba";
    // The hostile thumbnail is built once and shared by all slots. An empty string means each full
    // slot gets its own drawn picture.
    const std::string bomb = kind == "bomb1" || kind == "bombrgba" ? BombBase64(rgba, 4096)
                             : kind == "edge1" || kind == "edgergba" ? BombBase64(rgba, 512)
                                                                     : std::string();
    // Without SEED the seed is 11, so the same arguments always give the same file.
    std::mt19937 random(argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 11u);

    CostumeSaveData data;
    data.saveFileVersion = 3;
    data.dictionary = json::object();
    for (int i = 0; i < slots; ++i) {
        char name[32];
        // Names are Player000 to Player999. From 1000 the number grows a digit, and nlohmann's
        // sorted objects place Player1000 between Player100 and Player101.
        std::snprintf(name, sizeof name, "Player%03d", i);
        json record;
        // True in about three slots of four. Per slot, the draws run in this order: this flag, the
        // parameters, then the thumbnail.
        record["allowR15Mode"] = random() % 4 != 0;
        record["costumeParameter"] = full ? FullParameters(random, i) : SmallParameters(random, i);
        if (!bomb.empty())
            record["base64ThumbnailImage"] = bomb;
        else if (full)
            record["base64ThumbnailImage"] = ThumbnailBase64(random);
        data.dictionary[name] = std::move(record);
    }
    // The whole file's text is built in memory first, then written in one call.
    WriteFileSafely(argv[1], SerialiseSaveFile(data));
    return 0;
}
