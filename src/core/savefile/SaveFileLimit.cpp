/*
 * Keeps the process-wide save size limit in an atomic that tests may lower, and builds the refusal
 * message that names a size and the limit in force.
 */
#include "core/savefile/SaveFileLimit.h"

#include <atomic>

namespace {
// Zero means no test lowered the limit, so kMaxFileBytes applies.
std::atomic<std::uint64_t> lowered{0};

std::string SizeText(std::uint64_t bytes)
{
    if (bytes < 1024)
        return ReadableSize(bytes);
    return ReadableSize(bytes) + " (" + std::to_string(bytes) + " bytes)";
}
} // namespace

std::uint64_t SaveFileLimit()
{
    const std::uint64_t limit = lowered.load(std::memory_order_relaxed);
    return limit != 0 ? limit : kMaxFileBytes;
}

void SetSaveFileLimitForTests(std::uint64_t bytes)
{
    lowered.store(bytes, std::memory_order_relaxed);
}

std::string SaveTooLargeText(std::uint64_t size)
{
    return "The save file would reach " + SizeText(size) + ", more than the " + SizeText(SaveFileLimit()) +
           " that can be opened again.";
}
