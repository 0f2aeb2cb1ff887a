#pragma once

// Copies long strings on a second thread while the caller goes on parsing:
// backing their fresh memory with pages and filling it costs about as much
// as the rest of a parse of a save file. A copy reaches its target only in
// Deliver, after the thread has finished, so that a target may be destroyed
// before that once it has been dropped.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

class BackgroundStringCopier
{
public:
    BackgroundStringCopier() = default;
    // Stops the thread; copies not delivered are discarded.
    ~BackgroundStringCopier();
    BackgroundStringCopier(const BackgroundStringCopier&) = delete;
    BackgroundStringCopier& operator=(const BackgroundStringCopier&) = delete;

    // Copies [data, data + size) into *target, with at least `capacity`
    // room, now or by Deliver. The source must stay as it is until then.
    void Copy(std::string* target, const char* data, std::size_t size, std::size_t capacity);
    // True when some target still waits for its copy.
    bool Waiting() const { return !m_jobOf.empty(); }
    // The target is about to be destroyed: it gets no copy.
    void Drop(const std::string* target);
    // Waits for every copy and moves each into its target. Throws what the
    // thread ran into (memory running out).
    void Deliver();

private:
    struct Job
    {
        std::string* target;
        const char* data;
        std::size_t size;
        std::size_t capacity;
        std::string copy;
        bool dropped = false;
    };

    void Run();
    void Stop(bool cancel);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs; // a deque, so the thread's job stays put as jobs are added
    std::size_t m_next = 0;
    bool m_closing = false;
    bool m_cancelled = false;
    std::exception_ptr m_failure;
    bool m_noThread = false;
    std::thread m_thread;
    std::unordered_map<const std::string*, Job*> m_jobOf;
};
