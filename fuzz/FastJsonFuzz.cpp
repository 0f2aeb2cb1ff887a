// libFuzzer target: the editor's JSON parse against the JSON library's own
// parser on random and mutated texts. Same accept/refuse, the same value with
// the same number kinds, the same error text; the fast path alone must never
// decide a text differently from the library, nor change a text it was given
// and gave up on. Any difference aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "core/json/FastJson.h"
#include "core/savefile/SaveFile.h"
#include "support/JsonReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string expected = ParseOutcome(text, &ReferenceParse);

    if (const auto fast = ParseJsonFast(text, kMaxJsonDepth)) {
        if ("value " + DescribeJson(*fast) != expected) {
            std::fprintf(stderr, "fast path differs:\n  fast: %s\n  library: %s\n", DescribeJson(*fast).c_str(),
                         expected.c_str());
            std::abort();
        }
        // Only texts the fast path hands on are searched for NUL.
        if (text.find('\0') != std::string::npos) {
            std::fprintf(stderr, "fast path accepted a NUL byte\n");
            std::abort();
        }
    }
    // Strings left in the text must be exactly the characters the library
    // reads: made back into strings, the value is the library's.
    StringSlices slices;
    slices.container = "dictionary";
    slices.member = "base64ThumbnailImage";
    slices.make = [&text](std::size_t offset, std::size_t length) {
        if (offset > text.size() || length > text.size() - offset) {
            std::fprintf(stderr, "a slice lies outside the text\n");
            std::abort();
        }
        return nlohmann::json(text.substr(offset, length));
    };
    if (const auto sliced = ParseJsonFast(text, kMaxJsonDepth, slices)) {
        if ("value " + DescribeJson(*sliced) != expected) {
            std::fprintf(stderr, "fast path with slices differs:\n  fast: %s\n  library: %s\n",
                         DescribeJson(*sliced).c_str(), expected.c_str());
            std::abort();
        }
    }
    // Given the text, the fast path may take its buffer, but only when it
    // decides; otherwise the text must be left exactly as it was.
    std::string given = text;
    if (const auto taken = ParseJsonFast(std::move(given), kMaxJsonDepth)) {
        if ("value " + DescribeJson(*taken) != expected) {
            std::fprintf(stderr, "fast path on a given text differs:\n  fast: %s\n  library: %s\n",
                         DescribeJson(*taken).c_str(), expected.c_str());
            std::abort();
        }
    } else if (given != text) {
        std::fprintf(stderr, "fast path changed a text it gave up on\n");
        std::abort();
    }
    // A NUL byte ends the library's input early; the editor refuses such
    // texts on purpose, so only texts without one must agree in full.
    if (text.find('\0') == std::string::npos) {
        const std::string actual = ParseOutcome(text, &ParseJsonText);
        if (actual != expected) {
            std::fprintf(stderr, "parse differs:\n  editor: %s\n  library: %s\n", actual.c_str(), expected.c_str());
            std::abort();
        }
    }
    return 0;
}
