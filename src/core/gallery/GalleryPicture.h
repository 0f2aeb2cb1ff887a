#pragma once

// The gallery's small pictures of slot thumbnails: decoded from a record's
// Base64 PNG text, laid over black as the main thumbnail panel paints them,
// and scaled to one cell. Plain bytes in and out, no window.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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

// The thumbnail text of a record as a cell's picture: the PNG stretched to
// exactly width x height (its aspect is not kept, as on the main panel), each
// output pixel the average of the source pixels it covers, laid over black.
// No pixels, never a throw, when the text is not strict Base64, the bytes are
// not a PNG, its header declares more than kMaxThumbnailSide pixels on a side
// (checked before anything is allocated for the pixels), or the PNG library
// refuses it.
GalleryPicture MakeGalleryPicture(std::string_view base64Text, unsigned width = kGalleryPictureWidth,
                                  unsigned height = kGalleryPictureHeight);

// The same from 8-bit RGBA pixels already decoded (width x height of them).
GalleryPicture ScaleOverBlack(const std::uint8_t* rgba, unsigned sourceWidth, unsigned sourceHeight,
                              unsigned width, unsigned height);

// Identifies a thumbnail text cheaply, so a cached picture can be told from
// one of a text that has changed since (an overwrite, an undo).
std::uint64_t ThumbnailFingerprint(std::string_view base64Text);
