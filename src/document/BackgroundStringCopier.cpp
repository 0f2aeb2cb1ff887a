/*
 * Runs one worker thread, started by the first Copy, that takes jobs in order from a deque under
 * the mutex and fills each job's own copy. Targets are written only in Deliver, on the caller's
 * thread, after the worker is joined. When no thread can be started, Copy copies at once.
 */
#include "document/BackgroundStringCopier.h"

#include <system_error>

#include "document/Prefault.h"

namespace {

void CopyInto(std::string& copy, const char* data, std::size_t size, std::size_t capacity)
{
    copy.reserve(capacity);
    PrefaultForWriting(copy.data(), size);
    copy.assign(data, size);
}

} // namespace

BackgroundStringCopier::~BackgroundStringCopier()
{
    Stop(true);
}

void BackgroundStringCopier::Copy(std::string* target, const char* data, std::size_t size, std::size_t capacity)
{
    if (!m_noThread && !m_thread.joinable()) {
        try {
            m_thread = std::thread(&BackgroundStringCopier::Run, this);
        } catch (const std::system_error&) {
            m_noThread = true;
        }
    }
    if (m_noThread) {
        CopyInto(*target, data, size, capacity);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(Job{target, data, size, capacity, std::string(), false});
    // The map lets Drop find a job by its target. A second Copy to the same target replaces the
    // entry, so Drop marks only the newer job.
    m_jobOf[target] = &m_jobs.back();
    m_wake.notify_one();
}

void BackgroundStringCopier::Drop(const std::string* target)
{
    const auto found = m_jobOf.find(target);
    if (found == m_jobOf.end())
        return;
    found->second->dropped = true; // read only by Deliver, on this thread
    m_jobOf.erase(found);
}

void BackgroundStringCopier::Deliver()
{
    // Stop(false) lets the worker finish every queued job before the join, so each copy is
    // complete before any target is written.
    Stop(false);
    if (m_failure)
        std::rethrow_exception(m_failure);
    for (Job& job : m_jobs)
        if (!job.dropped)
            *job.target = std::move(job.copy);
    m_jobs.clear();
    m_jobOf.clear();
}

void BackgroundStringCopier::Stop(bool cancel)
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

void BackgroundStringCopier::Run()
{
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_next < m_jobs.size() || m_closing; });
            // Once closing, the worker goes on draining jobs unless it was cancelled, and returns
            // when m_next reaches the end.
            if (m_cancelled || m_next == m_jobs.size())
                return;
            job = &m_jobs[m_next++];
        }
        try {
            CopyInto(job->copy, job->data, job->size, job->capacity);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = std::current_exception();
            return;
        }
    }
}
