#include "support/Fixtures.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <lodepng.h>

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
