/*
 * Without libjpeg, JPEG reading is reported unavailable and every decode fails with a PNG-only
 * message.
 */
#include "core/picture/JpegDecoder.h"

bool CanReadJpeg()
{
    return false;
}

bool DecodeJpeg(std::string_view, unsigned, CarrierImage&, std::string& error)
{
    error = "This version of the program reads PNG pictures only: save the picture as PNG first.";
    return false;
}
