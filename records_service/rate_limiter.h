// Requests a second per address, with a burst: what one address may ask of the service.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
  public:
    RateLimiter(double per_second, double burst) : per_second_(per_second), burst_(burst) {}
    // True when the address may make one more request now.
    bool Allow(const std::string& address);

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point filled;
    };
    const double per_second_;
    const double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};
