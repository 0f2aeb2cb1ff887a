/*
 * Builds and recognizes the temporary names. Writers make names with TemporaryNameFor, and the
 * sweeps of leftovers check each listed entry with IsTemporaryNameOf, or with TemporaryTargetOf
 * when the target is not known in advance.
 */
#include "core/files/TemporaryFile.h"

#include "core/files/SystemPrimitives.h"

namespace {
constexpr std::string_view kSuffix = ".tmp";
} // namespace

std::string TemporaryNameFor(const std::string& targetName, unsigned number)
{
    return "." + targetName + "." + std::to_string(number) + std::string(kSuffix);
}

std::string_view TemporaryTargetOf(std::string_view entry)
{
    // "." + target + "." + digits + ".tmp"
    if (entry.size() < 1 + 1 + 1 + 1 + kSuffix.size() || entry[0] != '.' ||
        entry.substr(entry.size() - kSuffix.size()) != kSuffix)
        return {};
    // Everything between the leading dot and ".tmp": for ".save.dat.42.tmp" this is "save.dat.42",
    // and its last dot splits off the number.
    const std::string_view rest = entry.substr(1, entry.size() - 1 - kSuffix.size());
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    const std::string_view target = rest.substr(0, dot);
    // The whole name is checked again, so ".a.b.tmp" gives an empty view: "b" is not digits.
    return IsTemporaryNameOf(entry, target) ? target : std::string_view();
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view targetName)
{
    // "." + target + "." + digits + ".tmp"
    const std::size_t fixed = 1 + targetName.size() + 1 + kSuffix.size();
    // `fixed` counts every character but the number, so the number has 1 to 10 characters; ten
    // digits hold any 32-bit unsigned value.
    if (targetName.empty() || entry.size() <= fixed || entry.size() > fixed + 10)
        return false;
    if (entry[0] != '.' || entry.substr(1, targetName.size()) != targetName || entry[1 + targetName.size()] != '.')
        return false;
    if (entry.substr(entry.size() - kSuffix.size()) != kSuffix)
        return false;
    // For ".a.7.tmp" and target "a": `fixed` is 7, so this takes 1 character from position 3,
    // which is "7".
    const std::string_view digits = entry.substr(2 + targetName.size(), entry.size() - fixed);
    for (const char c : digits)
        if (c < '0' || c > '9')
            return false;
    return true;
}
