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

// The whole text of a save file around an inner document.
std::string SaveFileText(const nlohmann::json& inner);
// An inner document with the given slots and version.
nlohmann::json InnerDocument(const nlohmann::json& dictionary, const nlohmann::json& version = 7);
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
// The same PNG as Base64 text, for a record's thumbnail.
std::string QuadrantPngBase64(unsigned width, unsigned height, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                              Rgba bottomRight);

// A black 1-bit greyscale PNG that really holds width x height pixels,
// compressed row by row, so even 26000 x 26000 makes a file of about 100 KB.
// A zero size makes a header declaring it and an empty image.
std::string BlankPng(std::uint32_t width, std::uint32_t height);
