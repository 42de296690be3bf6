// The verification workers, one per core: they take pending jobs from the store, and tell the
// requests waiting for a job when one is done.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "records_service/store.h"
#include "records_service/verifier.h"

class JobQueue {
  public:
    JobQueue(Store& store, const Verifier& verifier, int workers);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // A job was added: a sleeping worker takes it at once.
    void Wake();
    // The job once it is done or refused, or as it stands when `wait` has passed.
    JobView WaitFor(std::int64_t job_id, std::chrono::milliseconds wait);

  private:
    void Work();
    // The job it verified, if any; a failure is told on stderr.
    std::optional<std::int64_t> WorkOnNextJob();

    Store& store_;
    const Verifier& verifier_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable work_added_;
    std::condition_variable job_done_;
    std::uint64_t wakes_ = 0;
    // The jobs that requests wait for: each waits for its own, and looks in the store only
    // once it is done, rather than every request at every verdict.
    struct Awaited {
        int waiters = 0;
        bool done = false;
    };
    std::map<std::int64_t, Awaited> awaited_;
    std::vector<std::thread> workers_;
};
