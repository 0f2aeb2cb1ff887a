/*
 * Decodes JPEG bytes held in memory into an RGBA CarrierImage through libjpeg, shrinking by a
 * power of two chosen from the wanted side. Library errors go to OnError, which formats the
 * message and longjmps back to the setjmp in DecodeJpeg. The header checks, the size check and the
 * scan counter jump back the same way. The scan counter runs as libjpeg's progress monitor and
 * stops a progressive file past kMaxScans scans.
 */
#include "core/picture/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// A progressive JPEG may hold any number of scans, each a pass over the whole
// picture; real files have a dozen.
constexpr int kMaxScans = 200;

// `library` must stay the first member: libjpeg hands back only the jpeg_error_mgr pointer, and
// OnError and CountScans cast it to the whole ErrorManager.
struct ErrorManager
{
    jpeg_error_mgr library;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg expects error_exit never to return, so this formats the message and jumps to
// DecodeJpeg's setjmp.
void OnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->back, 1);
}

// Warnings are dropped rather than printed.
void Quietly(j_common_ptr)
{
}

void CountScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    // Once the input passes kMaxScans scans the decode is abandoned; `problem` stays empty, so the
    // caller's message becomes the library prefix plus this text.
    if (decompress->input_scan_number > kMaxScans) {
        auto* manager = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(manager->message, sizeof manager->message, "the JPEG holds more than %d scans", kMaxScans);
        std::longjmp(manager->back, 1);
    }
}

} // namespace

bool CanReadJpeg()
{
    return true;
}

// Every C++ object that lives across the library's calls is made before
// setjmp, so a jump back from an error skips no destructor.
bool DecodeJpeg(std::string_view bytes, unsigned wantedSide, CarrierImage& image, std::string& error)
{
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    jpeg_progress_mgr progress{};
    // Set only by DecodeJpeg's own checks; while it is empty, the error text comes from
    // manager.message.
    std::string problem;
    info.err = jpeg_std_error(&manager.library);
    manager.library.error_exit = OnError;
    manager.library.output_message = Quietly;
    // Nonzero when a longjmp comes back. The image is reset so the caller never gets a half-filled
    // picture.
    if (setjmp(manager.back)) {
        jpeg_destroy_decompress(&info);
        error = problem.empty() ? std::string("The JPEG picture cannot be read: ") + manager.message : problem;
        image = CarrierImage();
        return false;
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = CountScans;
    info.progress = &progress;
    // libjpeg reads straight from `bytes`, so they must outlive the decode.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // A zero or oversized side is refused before anything is allocated.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxCarrierSourceSide ||
        info.image_height > kMaxCarrierSourceSide) {
        problem = "The JPEG picture declares " + std::to_string(info.image_width) + " x " +
                  std::to_string(info.image_height) + " pixels, which cannot be read.";
        std::longjmp(manager.back, 1);
    }
    const unsigned longer = info.image_width > info.image_height ? info.image_width : info.image_height;
    unsigned denominator = 1;
    // The image is halved while the next halving still reaches wantedSide. For a longer side of
    // 4000 and wantedSide 600: 2000 and 1000 pass, 500 does not, so the denominator is 4.
    while (denominator < 8 && longer / (denominator * 2) >= wantedSide)
        denominator *= 2;
    info.scale_num = 1;
    info.scale_denom = denominator;
    // Four bytes a pixel, matching the buffer sized below.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&info);
    // The 64-bit product keeps the pixel count from overflowing; the message gives the declared
    // size, not the scaled one.
    if (std::uint64_t(info.output_width) * info.output_height > kMaxCarrierSourcePixels) {
        problem = "The JPEG picture is too large: " + std::to_string(info.image_width) + " x " +
                  std::to_string(info.image_height) + " pixels.";
        std::longjmp(manager.back, 1);
    }
    jpeg_start_decompress(&info);
    image.width = info.output_width;
    image.height = info.output_height;
    image.rgba.assign(std::size_t(image.width) * image.height * 4, 0);
    while (info.output_scanline < info.output_height) {
        // Points at the start of the current output row; each call fills one row.
        JSAMPROW rows[1] = {image.rgba.data() + std::size_t(info.output_scanline) * image.width * 4};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
