/*
 * Runs the threads that verify pending jobs, and lets requests block until a verdict is in. Each
 * worker loops in Work, taking a job through the store, which is handed the verifier as a
 * callback, then marks the job in awaited_ if a request registered it there. mutex_ guards wakes_
 * and awaited_ and is not held during store calls. Both kinds of sleep end after POLL at the
 * latest.
 */
#include "records_service/job_queue.h"

#include <cstdio>
#include <exception>

namespace {

// Jobs added by another process, or left by one that died, are found by looking this often.
constexpr auto POLL = std::chrono::milliseconds(200);

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

JobQueue::JobQueue(Store& store, const Verifier& verifier, int workers)
    : store_(store), verifier_(verifier) {
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this] { Work(); });
}

JobQueue::~JobQueue() {
    stopping_ = true;
    work_added_.notify_all();
    // A worker in the middle of a job finishes it before it sees stopping_.
    for (std::thread& worker : workers_)
        worker.join();
}

void JobQueue::Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakes_;
    work_added_.notify_one();
}

std::optional<std::int64_t> JobQueue::WorkOnNextJob() {
    try {
        return store_.WorkOnNextJob(
            [this](const std::string& body, const std::string& sha256) {
                return verifier_.Verify(body, sha256);
            },
            NowMs());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velkor2-records: %s\n", error.what());
        // Looks like an empty queue to Work, so the worker sleeps before it tries a failing store
        // again.
        return std::nullopt;
    }
}

void JobQueue::Work() {
    while (!stopping_) {
        const std::optional<std::int64_t> worked = WorkOnNextJob();
        std::unique_lock<std::mutex> lock(mutex_);
        if (worked) {
            if (const auto awaited = awaited_.find(*worked); awaited != awaited_.end()) {
                awaited->second.done = true;
                job_done_.notify_all();
            }
            // Goes straight to the next job; a worker sleeps only when none was found.
            continue;
        }
        const std::uint64_t seen = wakes_;
        work_added_.wait_for(lock, POLL, [&] { return stopping_ || wakes_ != seen; });
    }
}

JobView JobQueue::WaitFor(std::int64_t job_id, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++awaited_[job_id].waiters;
    }
    JobView job;
    for (;;) {
        // Told before it looks, so a verdict kept meanwhile is not missed.
        std::optional<JobView> found = store_.FindJob(job_id);
        if (found) job = *found;
        // An unknown job ends the wait at once with a default JobView, and a `wait` of zero gives
        // a single look.
        if (!found || job.state != "pending" || std::chrono::steady_clock::now() >= deadline) break;
        // Another process may finish it too: look again now and then.
        std::unique_lock<std::mutex> lock(mutex_);
        Awaited& awaited = awaited_[job_id];
        job_done_.wait_for(lock, POLL, [&] { return awaited.done; });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The last waiter removes the entry, so awaited_ holds only jobs someone waits for.
    if (--awaited_[job_id].waiters == 0) awaited_.erase(job_id);
    return job;
}
