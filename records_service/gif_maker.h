// A run's GIF, made with `velkor2 --headless --video` in a bounded child process on its first
// request and kept in the store; one make at a time per run, and only so many at once.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>

#include "records_service/store.h"

struct GifLimits {
    int cpu_seconds = 60;
    std::int64_t memory_mib = 512;  // 0: no bound, as for the verifier
    int niceness = 0;
    int at_once = 2;
};

struct GifAnswer {
    enum Kind { MADE, NO_RUN, BUSY, REFUSED, FAILED } kind = FAILED;
    std::string gif;
    std::string reason;  // for REFUSED (kept: the run is beyond the bounds) and FAILED
};

class GifMaker {
  public:
    GifMaker(Store& store, std::string program, GifLimits limits)
        : store_(store), program_(std::move(program)), limits_(limits) {}
    GifAnswer Gif(std::int64_t run_id);

  private:
    GifAnswer Make(const std::string& replay) const;

    Store& store_;
    const std::string program_;
    const GifLimits limits_;
    std::mutex mutex_;
    std::map<std::int64_t, std::shared_future<GifAnswer>> making_;
};

// The largest GIF made; a longer run's is refused.
constexpr std::int64_t GIF_FILE_CAP = std::int64_t{64} << 20;
