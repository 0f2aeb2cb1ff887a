#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes the bytes to a file below the folder, creating sub-folders.
    std::filesystem::path Write(const std::filesystem::path& relative, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

// A new folder of its own in the system's temporary folder, its name
// starting with `prefix` (throws when none can be made).
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

// The whole content of a file; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// The whole text of a save file around an inner document.
std::string SaveFileText(const nlohmann::json& inner);
// An inner document with the given slots and version.
nlohmann::json InnerDocument(const nlohmann::json& dictionary, const nlohmann::json& version = 7);
// The bytes a save writes for these records in list order (Player000, ...).
std::string SavedFileText(const std::vector<nlohmann::json>& records);
// A record as the game writes one.
nlohmann::json CostumeRecord(const nlohmann::json& parameters, bool allowR15Mode = true,
                             const nlohmann::json& thumbnail = nullptr);

struct Rgba
{
    std::uint8_t r, g, b, a;
};
// A PNG file of the given size whose four quadrants have the given colours
// (top-left, top-right, bottom-left, bottom-right).
std::string QuadrantPng(unsigned width, unsigned height, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                        Rgba bottomRight);
// Bytes as Base64 text, as a record's thumbnail holds a picture.
std::string Base64Text(const std::string& bytes);
// The pixel at (x, y) of `channels`-byte pixels stored row by row, `width` to
// a row: "r,g,b", or "r,g,b,a" with four channels.
std::string PixelText(const std::vector<std::uint8_t>& pixels, unsigned width, unsigned channels, unsigned x,
                      unsigned y);
// The same PNG as Base64 text, for a record's thumbnail.
std::string QuadrantPngBase64(unsigned width, unsigned height, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                              Rgba bottomRight);
// A thumbnail text the thumbnail decoder shows (a small PNG), as a costume
// picture must carry one.
std::string ShownThumbnailBase64();

// An 8 x 8 quadrant PNG and two damaged copies of it: one with a byte of its
// image data changed, one with a wrong CRC on its IHDR chunk.
struct DamagedPngs
{
    std::string good, badData, badHeaderCrc;
};
DamagedPngs DamagedQuadrantPngs(Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight);

// PNG files from parts, for pictures the encoder would never write.
// One chunk: length, type, data and a correct CRC (unless `badCrc`).
std::string PngChunk(const std::string& type, const std::string& data, bool badCrc = false);
// The PNG signature followed by the chunks.
std::string PngFromChunks(const std::vector<std::string>& chunks);
// An IHDR chunk (8-bit RGBA unless told otherwise).
std::string IhdrChunk(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth = 8,
                      std::uint8_t colourType = 6);
// Text chunks: tEXt, zTXt (compressed by the PNG library) and iTXt (uncompressed).
std::string TextChunk(const std::string& keyword, const std::string& text);
std::string ZtxtChunk(const std::string& keyword, const std::string& text);
std::string ItxtChunk(const std::string& keyword, const std::string& text);
// A zTXt or compressed iTXt chunk around an already compressed zlib stream.
std::string ZtxtChunkOfZlib(const std::string& keyword, const std::string& zlib);
std::string ItxtChunkOfZlib(const std::string& keyword, const std::string& zlib);
// A valid 2 x 2 PNG with the given chunks inserted right before IEND.
std::string PngWithChunksAtEnd(const std::vector<std::string>& chunks);
// A valid zlib stream of `count` zero bytes, a few bytes per kilobyte: the
// stuff of decompression bombs, made without ever holding the zeros.
std::string ZlibOfZeros(std::uint64_t count);
std::string ZlibCompress(const std::string& bytes);
// Inflates a zlib stream (throws when it is not one).
std::string ZlibDecompress(const std::string& zlib);

struct PngChunkView
{
    std::string type;
    std::string data;
};
// The chunks of a PNG file in order (throws when the file does not hold together).
std::vector<PngChunkView> PngChunks(const std::string& png);

// A black 1-bit greyscale PNG that really holds width x height pixels, its
// image data one zlib stream of zeros, so even 26000 x 26000 makes a file of
// about 100 KB. A zero size makes a header declaring it and no pixels.
std::string BlankPng(std::uint32_t width, std::uint32_t height);

// While it lives, this process may take at most `headroom` bytes of address
// space beyond what it holds now (RLIMIT_AS); the limit before comes back
// when it goes. Active() is false where no such limit can be set: Windows,
// and sanitizer builds, whose shadow memory needs whatever it asks for.
class AddressSpaceHeadroom
{
public:
    explicit AddressSpaceHeadroom(std::uint64_t headroom);
    ~AddressSpaceHeadroom();
    AddressSpaceHeadroom(const AddressSpaceHeadroom&) = delete;
    AddressSpaceHeadroom& operator=(const AddressSpaceHeadroom&) = delete;

    bool Active() const { return m_active; }

private:
    bool m_active = false;
    std::uint64_t m_before[2] = {0, 0};
};

// Sets or clears the immutable flag (as root), which keeps even root from
// writing a file or creating files in a folder. False where the file system
// has no such flag.
bool SetImmutable(const std::filesystem::path& path, bool on);
