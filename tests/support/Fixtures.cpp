#include "support/Fixtures.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <lodepng.h>
#include <zlib.h>

#include "image/Base64.h"

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "costume-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::Write(const std::filesystem::path& relative, const std::string& bytes) const
{
    const std::filesystem::path target = m_path / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
    return target;
}

std::string SaveFileText(const nlohmann::json& inner)
{
    return nlohmann::json{{"keys", {"costume"}}, {"values", {inner.dump()}}}.dump();
}

nlohmann::json InnerDocument(const nlohmann::json& dictionary, const nlohmann::json& version)
{
    return {{"dictionary", dictionary}, {"saveFileVersion", version}};
}

nlohmann::json CostumeRecord(const nlohmann::json& parameters, bool allowR15Mode, const nlohmann::json& thumbnail)
{
    nlohmann::json record{{"allowR15Mode", allowR15Mode}, {"costumeParameter", parameters}};
    if (!thumbnail.is_null())
        record["base64ThumbnailImage"] = thumbnail;
    return record;
}

std::string QuadrantPng(unsigned width, unsigned height, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                        Rgba bottomRight)
{
    std::vector<unsigned char> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const Rgba c = bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft);
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    std::vector<unsigned char> png;
    if (lodepng::encode(png, pixels, width, height) != 0)
        throw std::runtime_error("cannot encode a PNG");
    return std::string(png.begin(), png.end());
}

std::string QuadrantPngBase64(unsigned width, unsigned height, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                              Rgba bottomRight)
{
    const std::string png = QuadrantPng(width, height, topLeft, topRight, bottomLeft, bottomRight);
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(png.data()), static_cast<std::uint32_t>(png.size()));
}

namespace {

void AppendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    png += typed;
    AppendBigEndian(png, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

std::string BlankPng(std::uint32_t width, std::uint32_t height)
{
    std::string header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5); // 1 bit, greyscale, deflate, no filter, no interlace

    // Each row: filter byte 0 and (width + 7) / 8 zero bytes.
    const std::vector<unsigned char> row(1 + (static_cast<std::size_t>(width) + 7) / 8, 0);
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    std::string idat;
    std::vector<unsigned char> buffer(1 << 16);
    auto drain = [&](int flush) {
        do {
            zs.next_out = buffer.data();
            zs.avail_out = static_cast<uInt>(buffer.size());
            deflate(&zs, flush);
            idat.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    };
    for (std::uint32_t y = 0; y < height && width > 0; ++y) {
        zs.next_in = const_cast<unsigned char*>(row.data());
        zs.avail_in = static_cast<uInt>(row.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&zs);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", "");
    return png;
}
