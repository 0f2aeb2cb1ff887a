#include "core/files/Prefault.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Below this a second thread costs more than it saves.
constexpr std::size_t kBackgroundMinimum = std::size_t(8) << 20;
// What the second thread faults in at a time.
constexpr std::size_t kPiece = std::size_t(1) << 20;

} // namespace

void PrefaultForWriting(char* data, std::size_t size)
{
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it, which is harmless
#endif
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

BackgroundPrefault::BackgroundPrefault(char* data, std::size_t size) : m_data(data), m_size(size)
{
    if (size < kBackgroundMinimum)
        return;
    try {
        m_thread = std::thread(&BackgroundPrefault::Run, this);
    } catch (const std::system_error&) {
        // No thread: WaitFor does it all.
    }
}

BackgroundPrefault::~BackgroundPrefault()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundPrefault::Run()
{
    for (std::size_t at = 0; at < m_size && !m_stop; at += kPiece) {
        const std::size_t piece = std::min(kPiece, m_size - at);
        PrefaultForWriting(m_data + at, piece);
        m_done.store(at + piece, std::memory_order_release);
    }
}

void BackgroundPrefault::WaitFor(std::size_t size)
{
    size = std::min(size, m_size);
    if (!m_thread.joinable()) {
        const std::size_t done = m_done.load(std::memory_order_relaxed);
        if (size > done) {
            PrefaultForWriting(m_data + done, size - done);
            m_done.store(size, std::memory_order_relaxed);
        }
        return;
    }
    while (m_done.load(std::memory_order_acquire) < size)
        std::this_thread::yield();
}
