#pragma once

// The gallery's small pictures of slot thumbnails: decoded from a record's
// Base64 PNG text, laid over black as the main thumbnail panel paints them,
// and scaled to one cell. Plain bytes in and out, no window.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/picture/PngHeader.h"

// About half the main panel's 200 x 320, in its 5:8 shape.
inline constexpr unsigned kGalleryPictureWidth = 100;
inline constexpr unsigned kGalleryPictureHeight = 160;

// A picture of one cell: width x height RGB pixels, row by row; no pixels
// when the thumbnail could not be decoded.
struct GalleryPicture
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> rgb;

    bool IsOk() const { return !rgb.empty(); }
};

// What one cell's picture may cost, decided from the PNG header before
// anything is decoded: making a picture takes time and memory in proportion to
// the pixels its header declares, whatever the size of the file, so a 2 KB
// thumbnail can declare 4096 x 4096 and cost a second. A thumbnail past either
// bound is never decoded; its cell shows the placeholder. A game thumbnail is
// some 60,000 pixels and 100 KB of text; 512 x 512 is four times that and
// takes some 6 ms to decode, where 4096 x 4096 takes a second. The panels that
// show one picture at a time keep the wider per-side bound of PngHeader.h.
inline constexpr std::uint64_t kGalleryMaxPicturePixels = 512 * 512;
inline constexpr std::size_t kGalleryMaxThumbnailText = 8u * 1024 * 1024;

// The pixels the thumbnail's PNG header declares, read from the first few
// characters of its Base64 text; nothing when the picture is not to be
// decoded: no PNG header there, no pixels, more than kGalleryMaxPicturePixels
// of them, or a text longer than kGalleryMaxThumbnailText.
std::optional<std::uint64_t> GalleryPictureCost(std::string_view base64Text);

// How many pixels one paint of the Gallery may decode, and how long it may
// spend doing so, before the cells left wait for the next paint. Together with
// the bound on one picture this bounds what a paint holds the window: about
// 50 ms of decoding, whatever the file and the size of the window: some 30
// game thumbnails, or four of the largest pictures allowed.
inline constexpr std::uint64_t kGalleryPaintPixels = 4 * kGalleryMaxPicturePixels;
inline constexpr std::chrono::milliseconds kGalleryPaintTime{40};

class GalleryPaintBudget
{
public:
    explicit GalleryPaintBudget(std::uint64_t pixels = kGalleryPaintPixels,
                                std::chrono::milliseconds time = kGalleryPaintTime);
    // True, counting the picture against the budget, when one of `pixels`
    // pixels may still be made in this paint. The first one always may, so
    // every paint makes progress.
    bool Take(std::uint64_t pixels);

private:
    std::uint64_t m_left;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_taken = false;
};

// The thumbnail text of a record as a cell's picture: the PNG stretched to
// exactly width x height (its aspect is not kept, as on the main panel), each
// output pixel the average of the source pixels it covers, laid over black.
// No pixels, never a throw, when GalleryPictureCost refuses it (checked before
// the text is decoded), the text is not strict Base64, the bytes are not a
// PNG, or the PNG library refuses it.
GalleryPicture MakeGalleryPicture(std::string_view base64Text, unsigned width = kGalleryPictureWidth,
                                  unsigned height = kGalleryPictureHeight);

// The same from 8-bit RGBA pixels already decoded (width x height of them).
GalleryPicture ScaleOverBlack(const std::uint8_t* rgba, unsigned sourceWidth, unsigned sourceHeight,
                              unsigned width, unsigned height);

// Identifies a thumbnail text cheaply, so a cached picture can be told from
// one of a text that has changed since (an overwrite, an undo).
std::uint64_t ThumbnailFingerprint(std::string_view base64Text);
