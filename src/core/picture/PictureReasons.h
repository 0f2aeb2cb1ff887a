#pragma once

// Why a picture carries no costume, in the words the window and costume-tool
// both show. Players pass costumes on as pictures, and chat services and image
// hosts turn them into JPEG or WebP or strip their texts on the way; each
// reason says what happened to this file and, where it helps, what to ask
// for instead. ReadCostumePicture puts these together; nothing here touches
// a file or a window.

#include <string>
#include <string_view>

// True when the bytes begin with the eight bytes every PNG begins with.
bool HasPngSignature(std::string_view bytes);

// What the first bytes of a file say it is: "JPEG", "WebP", "GIF", "BMP" or
// "HEIC/AVIF"; empty for anything else (a PNG included).
std::string PictureKind(std::string_view bytes);

// For a file that is not a PNG: what it is, and that costume data travels
// only in the original PNG file.
std::string NotPngReason(std::string_view bytes);

// For a PNG the decoder refused: the first text chunk in the file that is
// damaged (its checksum does not match, or a costume text's compressed data
// does not unpack), named; empty when no text chunk is. Inflates at most
// `inflateLimit` bytes in all.
std::string DamagedTextReason(std::string_view png, std::size_t inflateLimit);

// For a PNG that lacks one or more of the three costume texts.
std::string MissingTextsReason(bool parameters, bool flag, bool thumbnail);

// For texts that are there but do not convert; `detail` is what the
// conversion said, quoted as it is (cut to a readable length).
std::string DamagedParametersReason(const std::string& detail);
std::string DamagedFlagReason(const std::string& text, const std::string& detail);

// For a thumbnail text the thumbnail decoder refuses with `why`.
std::string UnusableThumbnailReason(const std::string& why);
