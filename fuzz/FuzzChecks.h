#pragma once

// What each fuzz target checks for one input, shared by the fuzzers and by the
// core test that replays their corpus and every input that once failed. Each
// returns a description of the fault, or nothing when the input is handled as
// it must be. A crash or sanitizer report is a fault too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Save-file bytes: refused with an exception, or accepted; an accepted file
// written out and read again gives the same document, and writing that gives
// the same text.
std::optional<std::string> CheckSaveFileBytes(const std::uint8_t* data, std::size_t size);

// Any bytes: EncodeBase64 gives standard padded Base64 that a plain reference
// decoder turns back into the same bytes.
std::optional<std::string> CheckBase64(const std::uint8_t* data, std::size_t size);

// Any bytes: ReadPngSize agrees with LodePNG's own header reader wherever that
// one accepts the header.
std::optional<std::string> CheckPngHeader(const std::uint8_t* data, std::size_t size);

// Costume-picture bytes: refused with a reason or an exception, or three texts
// within the caps, which stored in a slot survive a save and a load.
std::optional<std::string> CheckCostumePicture(const std::uint8_t* data, std::size_t size);

// PNG bytes as a slot's thumbnail: the one thumbnail decoder refuses them with
// a reason, or gives exactly the pixels its header declares, within the bound.
// The "picture" target checks its input this way too.
std::optional<std::string> CheckThumbnailBytes(const std::uint8_t* data, std::size_t size);

// The bytes with the CRC of every whole chunk after the PNG signature made
// right. The "picture" target reads its input through this, so that a mutation
// inside a chunk reaches the reader instead of failing the CRC check.
std::string WithChunkCrcsFixed(const std::uint8_t* data, std::size_t size);

// The folder names of the targets below fuzz/corpus and fuzz/regressions.
inline constexpr const char* kFuzzTargets[] = {"savefile", "base64", "pngheader", "picture"};
std::optional<std::string> CheckFuzzInput(const std::string& target, const std::string& bytes);
