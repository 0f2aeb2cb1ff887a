#include "core/files/FileStamp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/files/FileDescriptor.h"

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
    std::size_t i = 0;
#if defined(__SSE2__)
    // The same arithmetic as the loop below, two lanes at a time.
    __m128i lanes[4];
    __m128i keys[4];
    for (int v = 0; v < 4; ++v) {
        lanes[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_lanes + 2 * v));
        keys[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneKeys + 2 * v));
    }
    const __m128i mixFactor = _mm_set1_epi64x(0x9e3779b1);
    for (; i + kStripe <= size; i += kStripe) {
        for (int v = 0; v < 4; ++v) {
            const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16 * v));
            const __m128i keyed = _mm_xor_si128(word, keys[v]);
            const __m128i product = _mm_mul_epu32(keyed, _mm_srli_epi64(keyed, 32));
            const __m128i swapped = _mm_shuffle_epi32(word, _MM_SHUFFLE(1, 0, 3, 2));
            lanes[v] = _mm_add_epi64(lanes[v], _mm_add_epi64(product, swapped));
        }
        if (++m_stripes % kStripesPerMix == 0) {
            for (int v = 0; v < 4; ++v) {
                __m128i lane = _mm_xor_si128(_mm_xor_si128(lanes[v], _mm_srli_epi64(lanes[v], 47)), keys[v]);
                const __m128i low = _mm_mul_epu32(lane, mixFactor);
                const __m128i high = _mm_slli_epi64(_mm_mul_epu32(_mm_srli_epi64(lane, 32), mixFactor), 32);
                lanes[v] = _mm_add_epi64(low, high);
            }
        }
    }
    for (int v = 0; v < 4; ++v)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m_lanes + 2 * v), lanes[v]);
#endif
    for (; i + kStripe <= size; i += kStripe) {
        for (int lane = 0; lane < 8; ++lane) {
            const std::uint64_t word = Load(data + i + 8 * lane);
            const std::uint64_t keyed = word ^ kLaneKeys[lane];
            m_lanes[lane ^ 1] += word;
            m_lanes[lane] += (keyed & 0xffffffffu) * (keyed >> 32);
        }
        if (++m_stripes % kStripesPerMix == 0)
            for (std::uint64_t& lane : m_lanes)
                lane = ((lane ^ (lane >> 47)) ^ kLaneKeys[&lane - m_lanes]) * 0x9e3779b1u;
    }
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

FileStamp StampFromStatus(const struct stat& info)
{
    FileStamp stamp;
    stamp.present = true;
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    stamp.modifiedNanoseconds =
        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + std::int64_t(info.st_mtim.tv_nsec);
    return stamp;
}

FileStamp TakeFileStamp(const std::filesystem::path& path)
{
    const FileDescriptor fd(OpenForReadingWithoutBlocking(path));
    if (fd.Get() < 0)
        return FileStamp{};
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileStamp{};

    FileStamp stamp = StampFromStatus(info);
    // Read in small blocks rather than mapped: the game may truncate the file
    // while it is hashed, which would kill a reader of a mapping. Each block
    // is filled whole, so the hash does not depend on how reads split.
    std::vector<char> block(1 << 20);
    ContentHash hash;
    for (;;) {
        std::size_t filled = 0;
        while (filled < block.size()) {
            const ssize_t got = ::read(fd.Get(), block.data() + filled, block.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                stamp.contentHash = ContentHash::kUnreadable;
                return stamp;
            }
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        hash.Add(block.data(), filled);
        if (filled < block.size())
            break;
    }
    stamp.contentHash = hash.Value();
    return stamp;
}
