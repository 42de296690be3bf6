// The verification workers, one per core: they take pending jobs from the store, and tell the
// requests waiting for a job when one is done.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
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

    Store& store_;
    const Verifier& verifier_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable work_added_;
    std::condition_variable job_done_;
    std::uint64_t wakes_ = 0;
    std::uint64_t done_ = 0;
    std::vector<std::thread> workers_;
};
