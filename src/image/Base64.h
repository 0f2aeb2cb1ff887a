#pragma once

#include <cstdint>
#include <string>

// The standard Base64 alphabet of RFC 4648 (not the URL-safe one).
inline constexpr const char* Base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard Base64 with "=" padding and no line breaks: exactly what the
// strict decoder used for thumbnails accepts.
std::string EncodeBase64(const std::uint8_t* data, std::uint32_t length);
