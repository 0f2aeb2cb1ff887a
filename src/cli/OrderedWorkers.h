#pragma once

// Runs job(0), job(1), ... job(count - 1) on a small fixed pool of helper
// threads while the calling thread takes the results in order, one by one.
//
// Thread contract: the constructor starts at most kMaxOrderedWorkers threads
// (fewer when the machine has fewer cores or there are fewer jobs) and the
// destructor stops and joins them, so no thread outlives the object; commands
// keep it inside one call. `job` runs on the helper threads, several at once:
// it may read only what nobody changes while the object lives and write only
// its own result. An exception it throws is handed to the taker by Take
// (Result must be default-constructible and movable). The
// workers run at most two jobs per worker ahead of the taker, so memory holds
// a handful of results, never all of them. When no thread can be started,
// Take runs the job itself on the calling thread.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// Two cores are what the machines this runs on have; more threads than cores
// only add switching, and a few more never pay for a file's worth of pictures.
inline constexpr unsigned kMaxOrderedWorkers = 4;

template <class Result>
class OrderedWorkers
{
public:
    OrderedWorkers(std::size_t count, std::function<Result(std::size_t)> job)
        : m_job(std::move(job)), m_slots(count)
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t workers = std::min<std::size_t>(std::min(cores, kMaxOrderedWorkers), count);
        m_window = 2 * std::max<std::size_t>(workers, 1);
        try {
            for (std::size_t i = 0; i < workers; ++i)
                m_workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for, or none: then Take runs the jobs.
        }
    }

    ~OrderedWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    // The result of job `index`; called for 0, 1, 2, ... in order. Rethrows
    // what the job threw.
    Result Take(std::size_t index)
    {
        if (m_workers.empty())
            return m_job(index);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_slots[index].done; });
        Slot& slot = m_slots[index];
        const std::exception_ptr failure = slot.failure;
        Result result = std::move(slot.result);
        slot = Slot();
        m_taken = index + 1;
        lock.unlock();
        m_changed.notify_all();
        if (failure)
            std::rethrow_exception(failure);
        return result;
    }

private:
    struct Slot
    {
        bool done = false;
        Result result{};
        std::exception_ptr failure;
    };

    void Work()
    {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || m_next >= m_slots.size() || m_next < m_taken + m_window; });
                if (m_stop || m_next >= m_slots.size())
                    return;
                index = m_next++;
            }
            Slot slot;
            slot.done = true;
            try {
                slot.result = m_job(index);
            } catch (...) {
                slot.failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_slots[index] = std::move(slot);
            }
            m_changed.notify_all();
        }
    }

    const std::function<Result(std::size_t)> m_job;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0;
    std::size_t m_taken = 0;
    std::size_t m_window = 2;
    bool m_stop = false;
};
