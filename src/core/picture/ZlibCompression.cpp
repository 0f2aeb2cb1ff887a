#include "core/picture/ZlibCompression.h"

#include <climits>
#include <cstdlib>

#include <zlib.h>

namespace {

// LodePNG's custom_zlib hook: a whole zlib stream (header, deflate data,
// Adler-32) for `in`, in memory the library frees with free(). Any non-zero
// return makes the encoder fail with its "custom zlib" error.
unsigned DeflateWithZlib(unsigned char** out, std::size_t* outSize, const unsigned char* in, std::size_t inSize,
                         const LodePNGCompressSettings*)
{
    // One call of deflate takes and gives at most UINT_MAX bytes; no picture comes near.
    if (inSize > UINT_MAX / 2)
        return 1;
    z_stream stream{};
    if (deflateInit2(&stream, kPictureZlibLevel, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return 2;
    const uLong bound = deflateBound(&stream, static_cast<uLong>(inSize));
    if (bound > UINT_MAX) {
        deflateEnd(&stream);
        return 1;
    }
    auto* buffer = static_cast<unsigned char*>(std::malloc(bound));
    if (!buffer) {
        deflateEnd(&stream);
        return 3;
    }
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bound);
    const int result = deflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        std::free(buffer);
        return 4;
    }
    *out = buffer;
    *outSize = produced;
    return 0;
}

} // namespace

void CompressWithSystemZlib(LodePNGCompressSettings& settings)
{
    settings.custom_zlib = DeflateWithZlib;
    settings.custom_deflate = nullptr;
    settings.custom_context = nullptr;
}
