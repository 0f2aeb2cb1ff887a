#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The standard Base64 alphabet of RFC 4648 (not the URL-safe one).
inline constexpr const char* Base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard Base64 with "=" padding and no line breaks: exactly what the
// strict decoder used for thumbnails accepts.
std::string EncodeBase64(const std::uint8_t* data, std::uint32_t length);

// The strict inverse of EncodeBase64: complete groups of four alphabet
// characters, "=" padding only at the end of the last group, and unused bits
// of a padded group zero. Anything else (whitespace, line breaks, the URL-safe
// alphabet, a lone or misplaced "=") gives nothing, never a partial result.
std::optional<std::string> DecodeBase64(std::string_view text);
