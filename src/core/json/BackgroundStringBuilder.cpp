/*
 * Queues string builds for one helper thread, started by the first Build, while the caller goes on
 * parsing. Build and Drop run on the caller's thread; Run on the helper and Deliver on the caller
 * both take jobs through MakeNext. A refusal or an exception stops further jobs. Deliver joins the
 * thread, rethrows a failure, and only then moves made strings into targets not dropped.
 */
#include "core/json/BackgroundStringBuilder.h"

#include <system_error>

namespace {

// Strings waiting for the thread before the caller makes the next one itself.
constexpr std::size_t kMostQueued = 4;

} // namespace

BackgroundStringBuilder::~BackgroundStringBuilder()
{
    Stop(true);
}

void BackgroundStringBuilder::Build(std::string* target, const char* data, std::size_t size)
{
    if (!m_noThread && !m_thread.joinable()) {
        try {
            m_thread = std::thread(&BackgroundStringBuilder::Run, this);
        } catch (const std::system_error&) {
            // From now on every Build makes its string on the caller's thread.
            m_noThread = true;
        }
    }
    bool makeHere = m_noThread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With the thread this far behind, the caller makes the string itself:
        // otherwise it would only wait for the thread at the end.
        if (!makeHere && m_jobs.size() - m_next >= kMostQueued)
            makeHere = true;
        if (!makeHere) {
            m_jobs.push_back(Job{target, data, size, std::string(), false});
            // Drop finds the job through this map; the deque keeps the address valid as later jobs
            // are pushed.
            m_jobOf[target] = &m_jobs.back();
        }
    }
    if (!makeHere) {
        m_wake.notify_one();
        return;
    }
    // Made straight into the target, so no job is recorded and Drop has nothing to find for it.
    if (!m_make(data, size, *target)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refused = true;
    }
}

void BackgroundStringBuilder::Drop(const std::string* target)
{
    const auto found = m_jobOf.find(target);
    if (found == m_jobOf.end())
        return;
    found->second->dropped = true; // read only by Deliver, on this thread
    m_jobOf.erase(found);
}

bool BackgroundStringBuilder::Deliver()
{
    // Makes what is still queued alongside the thread, rather than wait.
    while (MakeNext()) {
    }
    // Join waits for any job the thread is still making, so every string is complete before it is
    // delivered.
    Stop(false);
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (m_refused)
        return false;
    for (Job& job : m_jobs)
        if (!job.dropped)
            *job.target = std::move(job.made);
    m_jobs.clear();
    m_jobOf.clear();
    return true;
}

void BackgroundStringBuilder::Stop(bool cancel)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_cancelled = cancel;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool BackgroundStringBuilder::MakeNext()
{
    Job* job = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_refused || m_failure || m_next == m_jobs.size())
            return false;
        // Taken under the lock, so the caller and the thread never make the same job.
        job = &m_jobs[m_next++];
    }
    try {
        if (m_make(job->data, job->size, job->made))
            return true;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refused = true;
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = std::current_exception();
    }
    return false;
}

void BackgroundStringBuilder::Run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_next < m_jobs.size() || m_closing; });
            // A cancelled stop leaves without taking another job; a closing wake with nothing
            // queued leaves too.
            if (m_cancelled || m_next == m_jobs.size())
                return;
        }
        if (!MakeNext())
            return;
    }
}
