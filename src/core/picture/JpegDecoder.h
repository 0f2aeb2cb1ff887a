#pragma once

// JPEG decoding for carrier pictures: through libjpeg where the build has
// it (JpegDecoderLibjpeg.cpp), or a refusal where it does not
// (JpegDecoderMissing.cpp); the build picks one.

#include <string>
#include <string_view>

#include "core/picture/CarrierImage.h"

// Decodes at the smallest of 1/1, 1/2, 1/4 and 1/8 of its size that is still
// at least `wantedSide` on its longer side (or 1/8), refusing a header past
// the bounds of CarrierImage.h before any pixel is decoded.
bool DecodeJpeg(std::string_view bytes, unsigned wantedSide, CarrierImage& image, std::string& error);
