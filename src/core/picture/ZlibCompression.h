#pragma once

// The PNG library's encoder, compressing through the system's zlib instead
// of its own deflate. costume-tool's pictures and pictures on an image of the
// player's choosing use this: the editor's Export keeps the library's default
// settings. The result is an ordinary zlib stream, so any PNG reader (the
// editor's Overwrite too) reads it.

#include <lodepng.h>

// Makes `settings` compress image data and zTXt texts with zlib at the
// level and strategy below. The settings hold no state; any number of threads
// may encode with them at once.
void CompressWithSystemZlib(LodePNGCompressSettings& settings);

// Chosen by measurement on the benchmark's generated thumbnails (186 x 186,
// drawn with noise like renders): level 1 with run-length matching (Z_RLE)
// encoded them about 2.5 to 3 times faster than the library's own deflate
// and 12% smaller; level 1 with the default strategy was a little slower and
// 20% larger, level 6 slower than the library's deflate.
inline constexpr int kPictureZlibLevel = 1;
