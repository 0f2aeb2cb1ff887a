#pragma once

// Backing fresh memory with pages before it is written. On these machines
// faulting pages in one at a time as a copy first touches them costs more
// than the copy itself; asking for a whole range at once is cheaper, and a
// second thread can do it while the first one reads.

#include <atomic>
#include <cstddef>
#include <thread>

// Asks the system to back [data, data + size) with memory now, in one call.
// Only a hint; ignored where the system cannot do it.
void PrefaultForWriting(char* data, std::size_t size);

// Faults [data, data + size) in on a second thread, from the front, a piece
// at a time, while the caller fills it. Without a second thread (it could
// not start, or the range is small) WaitFor does the work itself.
class BackgroundPrefault
{
public:
    BackgroundPrefault(char* data, std::size_t size);
    ~BackgroundPrefault();
    BackgroundPrefault(const BackgroundPrefault&) = delete;
    BackgroundPrefault& operator=(const BackgroundPrefault&) = delete;

    // Returns once the first `size` bytes of the range are backed.
    void WaitFor(std::size_t size);

private:
    void Run();

    char* m_data;
    std::size_t m_size;
    std::atomic<std::size_t> m_done{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
