#pragma once

// The PNG library's encoder, compressing through the system's zlib instead
// of its own deflate. Only costume-tool's pictures use this: the editor's
// Export keeps the library's default settings. The result is an ordinary
// zlib stream, so any PNG reader (the editor's Overwrite too) reads it.

#include <lodepng.h>

// Makes `settings` compress image data and zTXt texts with zlib at the
// level and strategy below. The settings hold no state; any number of threads
// may encode with them at once.
void CompressWithSystemZlib(LodePNGCompressSettings& settings);

// Chosen by measurement on realistic thumbnails (bench/export_bench.py):
// level 1 with run-length matching encoded them about 2.5 times faster than
// the library's deflate and 12% smaller; the default strategy at level 1 was
// no faster and 20% larger, level 6 slower than the library.
inline constexpr int kPictureZlibLevel = 1;
