#include "core/files/FileStamp.h"

#include <cstring>

bool FileStamp::operator==(const FileStamp& other) const
{
    if (present != other.present)
        return false;
    if (!present)
        return true;
    return size == other.size && modifiedNanoseconds == other.modifiedNanoseconds &&
           contentHash == other.contentHash;
}

namespace {

std::uint64_t Load(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

std::uint64_t Mix(std::uint64_t value, std::uint64_t word)
{
    value ^= word * 0x9e3779b97f4a7c15ull;
    value = (value << 29) | (value >> 35);
    return value * 0xbf58476d1ce4e5b9ull;
}

// Per lane: what each word is combined with before its halves are multiplied.
constexpr std::uint64_t kLaneKeys[8] = {0xbe4ba423396cfeb8ull, 0x1cad21f72c81017cull, 0xdb979083e96dd4deull,
                                        0x1f67b3b7a4a44072ull, 0x78e5c0cc4ee679cbull, 0x2172ffcc7dd05a82ull,
                                        0x8e2443f7744608b8ull, 0x4c263a81e69035e0ull};
constexpr std::size_t kStripe = 64;
constexpr std::uint64_t kStripesPerMix = 16;

} // namespace

void ContentHash::Add(const char* data, std::size_t size)
{
    static_assert(kBlockAlignment == kStripe, "pieces must end on a stripe");
    // The lanes are copied out of the object for the loop: `data` may alias
    // them as far as the compiler knows, which would keep them in memory.
    // Unrolled, the eight lanes stay in registers; so the plain loop hashes
    // as fast as the file is read, within a millisecond of an SSE2 one over
    // the 90 MB of a full save file.
    std::uint64_t lanes[8];
    std::memcpy(lanes, m_lanes, sizeof lanes);
    std::size_t i = 0;
    for (; i + kStripe <= size; i += kStripe) {
#pragma GCC unroll 8
        for (int lane = 0; lane < 8; ++lane) {
            const std::uint64_t word = Load(data + i + 8 * lane);
            const std::uint64_t keyed = word ^ kLaneKeys[lane];
            lanes[lane ^ 1] += word;
            lanes[lane] += (keyed & 0xffffffffu) * (keyed >> 32);
        }
        if (++m_stripes % kStripesPerMix == 0)
            for (int lane = 0; lane < 8; ++lane)
                lanes[lane] = ((lanes[lane] ^ (lanes[lane] >> 47)) ^ kLaneKeys[lane]) * 0x9e3779b1u;
    }
    std::memcpy(m_lanes, lanes, sizeof lanes);
    for (; i < size; ++i)
        m_tail = (m_tail ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
    m_length += size;
}

std::uint64_t ContentHash::Value() const
{
    std::uint64_t value = m_length;
    for (const std::uint64_t lane : m_lanes)
        value = Mix(value, lane);
    return Mix(value, m_tail);
}
