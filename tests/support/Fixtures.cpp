/*
 * Builds test inputs: a temporary folder that deletes itself, save-file text wrapped around
 * costume records, PNG files made by lodepng or put together chunk by chunk, and zlib streams. PNG
 * assembly is layered: BigEndian32 and PngChunk frame one chunk with its length and CRC, the IHDR
 * and text helpers fill in chunk data, and PngFromChunks or PngWithChunksAtEnd place chunks after
 * the signature. ZlibOfZeros writes a fixed-Huffman deflate stream bit by bit through BitWriter,
 * so BlankPng can declare a huge image without ever allocating its pixels. PngChunks and
 * ZlibDecompress read results back so tests can check them.
 */
#include "support/Fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <lodepng.h>

#include "core/picture/Base64.h"

TempDir::TempDir() : m_path(MakeTemporaryFolder("costume-test-")) {}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails; a leftover
    // folder is ignored.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::Write(const std::filesystem::path& relative, const std::string& bytes) const
{
    const std::filesystem::path target = m_path / relative;
    // create_directories throws on failure, so only the write itself is checked below.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
    return target;
}

std::string SaveFileText(const nlohmann::json& inner)
{
    // The inner document is dumped to a string and stored as one string element, so it appears
    // escaped inside the outer JSON.
    return nlohmann::json{{"keys", {"costume"}}, {"values", {inner.dump()}}}.dump();
}

nlohmann::json InnerDocument(const nlohmann::json& dictionary, const nlohmann::json& version)
{
    return {{"dictionary", dictionary}, {"saveFileVersion", version}};
}

std::string SavedFileText(const std::vector<nlohmann::json>& records)
{
    nlohmann::json dictionary = nlohmann::json::object();
    for (std::size_t i = 0; i < records.size(); ++i) {
        char name[32];
        // Zero padding gives names such as Player005, which keeps the default sorted object keys
        // in list order while there are at most 1000 records.
        std::snprintf(name, sizeof name, "Player%03zu", i);
        dictionary[name] = records[i];
    }
    // No records give a null dictionary, not an empty object.
    return SaveFileText(InnerDocument(records.empty() ? nlohmann::json() : dictionary));
}

nlohmann::json CostumeRecord(const nlohmann::json& parameters, bool allowR15Mode, const nlohmann::json& thumbnail)
{
    nlohmann::json record{{"allowR15Mode", allowR15Mode}, {"costumeParameter", parameters}};
    // With the default null thumbnail, the key is left out of the record entirely.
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
            // Halves come from integer division: a width of 3 puts column 0 on the left and
            // columns 1 and 2 on the right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const Rgba c = bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft);
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    std::vector<unsigned char> png;
    // lodepng::encode takes the buffer as 8-bit RGBA, matching the four bytes pushed per pixel.
    if (lodepng::encode(png, pixels, width, height) != 0)
        throw std::runtime_error("cannot encode a PNG");
    return std::string(png.begin(), png.end());
}

std::string Base64Text(const std::string& bytes)
{
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
}

std::string PixelText(const std::vector<std::uint8_t>& pixels, unsigned width, unsigned channels, unsigned x,
                      unsigned y)
{
    // Only the first byte's index goes through at(); for width 2, four channels and pixel (1, 1)
    // it is (1 * 2 + 1) * 4 = 12.
    const std::uint8_t* p = &pixels.at((static_cast<std::size_t>(y) * width + x) * channels);
    std::string text = std::to_string(p[0]);
    for (unsigned channel = 1; channel < channels; ++channel)
        text += "," + std::to_string(p[channel]);
    return text;
}

DamagedPngs DamagedQuadrantPngs(Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight)
{
    DamagedPngs pngs;
    pngs.good = QuadrantPng(8, 8, topLeft, topRight, bottomLeft, bottomRight);
    pngs.badData = pngs.good;
    // The last 12 bytes are IEND and the 4 before them the preceding chunk's CRC, so offset size -
    // 20 falls in that chunk's data.
    pngs.badData[pngs.good.size() - 20] ^= 0x40; // inside the image data
    pngs.badHeaderCrc = pngs.good;
    // 8 signature bytes, 4 length, 4 type and 13 data bytes put the IHDR CRC's first byte at
    // offset 29.
    pngs.badHeaderCrc[29] ^= 0x01; // the IHDR chunk's CRC
    return pngs;
}

std::string QuadrantPngBase64(unsigned width, unsigned height, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                              Rgba bottomRight)
{
    return Base64Text(QuadrantPng(width, height, topLeft, topRight, bottomLeft, bottomRight));
}

std::string ShownThumbnailBase64()
{
    // At 2 x 2 each quadrant is a single pixel.
    return QuadrantPngBase64(2, 2, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255});
}

namespace {
std::string BigEndian32(std::uint32_t value)
{
    // Most significant byte first, as PNG lengths and CRCs are stored; each cast keeps only the
    // low 8 bits.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Deflate writes its bits from the least significant end of each byte.
class BitWriter
{
public:
    void Bits(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            Bit((value >> i) & 1u);
    }
    // Huffman codes go most significant bit first.
    void Code(std::uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1u);
    }
    std::string Finish()
    {
        // A partly filled last byte is flushed with its unused high bits left zero.
        if (m_used)
            m_bytes += static_cast<char>(m_current);
        m_current = 0;
        m_used = 0;
        return std::move(m_bytes);
    }

private:
    void Bit(std::uint32_t bit)
    {
        // m_used counts the bits already in m_current, so each new bit goes to the next higher
        // position.
        m_current |= bit << m_used;
        if (++m_used == 8) {
            m_bytes += static_cast<char>(m_current);
            m_current = 0;
            m_used = 0;
        }
    }
    std::string m_bytes;
    std::uint32_t m_current = 0;
    int m_used = 0;
};
} // namespace

std::string PngChunk(const std::string& type, const std::string& data, bool badCrc)
{
    const std::string typed = type + data;
    // The CRC covers the type and the data but not the length.
    std::uint32_t crc = lodepng_crc32(reinterpret_cast<const unsigned char*>(typed.data()), typed.size());
    if (badCrc)
        crc ^= 1u;
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + typed + BigEndian32(crc);
}

std::string PngFromChunks(const std::vector<std::string>& chunks)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    for (const std::string& chunk : chunks)
        png += chunk;
    return png;
}

std::string IhdrChunk(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType)
{
    std::string data = BigEndian32(width) + BigEndian32(height);
    // The three zero bytes are the compression, filter and interlace methods.
    data += {static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0, 0};
    return PngChunk("IHDR", data);
}

std::string TextChunk(const std::string& keyword, const std::string& text)
{
    return PngChunk("tEXt", keyword + '\0' + text);
}

std::string ZtxtChunkOfZlib(const std::string& keyword, const std::string& zlib)
{
    // The second zero byte is the compression method before the zlib stream.
    return PngChunk("zTXt", keyword + '\0' + '\0' + zlib);
}

std::string ItxtChunkOfZlib(const std::string& keyword, const std::string& zlib)
{
    // keyword, 0, compressed, method, language tag and 0, translated keyword and 0
    return PngChunk("iTXt", keyword + '\0' + '\1' + '\0' + '\0' + '\0' + zlib);
}

std::string ZtxtChunk(const std::string& keyword, const std::string& text)
{
    return ZtxtChunkOfZlib(keyword, ZlibCompress(text));
}

std::string ItxtChunk(const std::string& keyword, const std::string& text)
{
    // Compression flag 0, method 0, an empty language tag and an empty translated keyword, then
    // the text uncompressed.
    return PngChunk("iTXt", keyword + '\0' + '\0' + '\0' + '\0' + '\0' + text);
}

std::string PngWithChunksAtEnd(const std::vector<std::string>& chunks)
{
    std::string png = QuadrantPng(2, 2, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255});
    // IEND has no data: 4 length, 4 type and 4 CRC bytes.
    png.resize(png.size() - 12); // IEND
    for (const std::string& chunk : chunks)
        png += chunk;
    return png + PngChunk("IEND", "");
}

std::string ZlibOfZeros(std::uint64_t count)
{
    BitWriter bits;
    bits.Bits(1, 1); // the last block
    bits.Bits(1, 2); // fixed Huffman codes
    std::uint64_t left = count;
    // The first zero has to be a literal, because a distance-1 copy needs one earlier byte to
    // repeat; with count 600 this gives one literal, two 258-byte copies and 83 more literals.
    if (left > 0) {
        bits.Code(0x30, 8); // literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        bits.Code(0xC5, 8); // length 258 (symbol 285)
        bits.Code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        bits.Code(0x30, 8);
    bits.Code(0, 7); // end of block
    // Adler-32 of zeros: the byte sum stays 1, while the second sum adds 1 per byte, giving count
    // mod 65521 in the high half.
    const std::uint32_t adler = static_cast<std::uint32_t>(count % 65521) << 16 | 1u;
    // 0x78 0x01 is a zlib header for deflate whose check bits make it valid.
    return std::string("\x78\x01", 2) + bits.Finish() + BigEndian32(adler);
}

std::string ZlibCompress(const std::string& bytes)
{
    unsigned char* out = nullptr;
    std::size_t size = 0;
    const unsigned error = lodepng_zlib_compress(&out, &size, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                 bytes.size(), &lodepng_default_compress_settings);
    // The result is copied before the buffer is freed, so the buffer is released on the error path
    // too.
    std::string result(reinterpret_cast<const char*>(out), size);
    std::free(out);
    if (error)
        throw std::runtime_error("cannot compress");
    return result;
}

std::string ZlibDecompress(const std::string& zlib)
{
    unsigned char* out = nullptr;
    std::size_t size = 0;
    LodePNGDecompressSettings settings;
    // The settings must be initialised before use; the defaults are used unchanged.
    lodepng_decompress_settings_init(&settings);
    const unsigned error = lodepng_zlib_decompress(&out, &size, reinterpret_cast<const unsigned char*>(zlib.data()),
                                                   zlib.size(), &settings);
    std::string result(reinterpret_cast<const char*>(out), size);
    std::free(out);
    if (error)
        throw std::runtime_error(std::string("cannot decompress: ") + lodepng_error_text(error));
    return result;
}

std::vector<PngChunkView> PngChunks(const std::string& png)
{
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        throw std::runtime_error("no PNG signature");
    std::vector<PngChunkView> chunks;
    for (std::size_t pos = 8; pos < png.size();) {
        // Each chunk needs at least 12 bytes for its length, type and CRC.
        if (png.size() - pos < 12)
            throw std::runtime_error("truncated chunk");
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + pos);
        const std::uint32_t length = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        // Written as a subtraction so that a huge declared length cannot overflow pos + 12 +
        // length.
        if (length > png.size() - pos - 12)
            throw std::runtime_error("chunk longer than the file");
        chunks.push_back({png.substr(pos + 4, 4), png.substr(pos + 8, length)});
        pos += 12 + length;
    }
    return chunks;
}

std::string BlankPng(std::uint32_t width, std::uint32_t height)
{
    // Each row: filter byte 0 and (width + 7) / 8 bytes of pixels.
    const std::uint64_t rowBytes = 1 + (std::uint64_t{width} + 7) / 8;
    // With zero width a PNG has no scanlines, so there are no image bytes whatever the height; a
    // width of 10 gives rows of 1 + 17 / 8 = 3 bytes.
    const std::uint64_t imageBytes = width == 0 ? 0 : rowBytes * height;
    return PngFromChunks({IhdrChunk(width, height, 1, 0), PngChunk("IDAT", ZlibOfZeros(imageBytes)),
                          PngChunk("IEND", "")});
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
