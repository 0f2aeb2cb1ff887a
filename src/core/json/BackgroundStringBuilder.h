#pragma once

// Builds long strings on a second thread while the caller goes on parsing:
// backing their fresh memory with pages, filling it and checking it cost
// about as much as the rest of a parse of a save file. A string reaches its
// target only in Deliver, after the thread has finished, so that a target
// may be destroyed before that once it has been dropped.
//
// The thread rule, for this and any other thread the program starts: a
// helper thread runs only inside the one call that starts it (here one parse
// of a JSON text, which owns this object), touches only what it is handed
// (the source characters, which stay put, and its own results), and is
// joined before that call returns, also when it throws (Deliver or the
// destructor). It stays only while a benchmark shows it pays on a loaded
// machine and on repeated loads: on a save file of 999 slots it made the
// first load and start-up faster on a loaded machine at the same CPU time,
// and a second and third load faster, since the strings it makes reuse the
// memory their last document freed in its own allocator arena.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

class BackgroundStringBuilder
{
public:
    // Makes a string from `size` source characters at `data`; false refuses
    // them. Runs on the second thread, so it must touch nothing else.
    using Make = bool (*)(const char* data, std::size_t size, std::string& out);

    explicit BackgroundStringBuilder(Make make) : m_make(make) {}
    // Stops the thread; strings not delivered are discarded.
    ~BackgroundStringBuilder();
    BackgroundStringBuilder(const BackgroundStringBuilder&) = delete;
    BackgroundStringBuilder& operator=(const BackgroundStringBuilder&) = delete;

    // Makes *target from [data, data + size), now or by Deliver. The source
    // must stay as it is until then.
    void Build(std::string* target, const char* data, std::size_t size);
    // True when some target still waits for its string.
    bool Waiting() const { return !m_jobOf.empty(); }
    // The target is about to be destroyed: it gets no string.
    void Drop(const std::string* target);
    // Waits for every string and moves each into its target. False, with no
    // target touched, when Make refused a source. Throws what the thread ran
    // into (memory running out).
    bool Deliver();

private:
    struct Job
    {
        std::string* target;
        const char* data;
        std::size_t size;
        std::string made;
        bool dropped = false;
    };

    // Makes the next queued string; false when none is left or one failed.
    bool MakeNext();
    void Run();
    void Stop(bool cancel);

    Make m_make;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs; // a deque, so the thread's job stays put as jobs are added
    std::size_t m_next = 0;
    bool m_closing = false;
    bool m_cancelled = false;
    bool m_refused = false;
    std::exception_ptr m_failure;
    bool m_noThread = false;
    std::thread m_thread;
    std::unordered_map<const std::string*, Job*> m_jobOf;
};
