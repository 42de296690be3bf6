#include "records_service/rate_limiter.h"

#include <algorithm>

namespace {

// Past this many addresses the full buckets are dropped, so a scan of addresses cannot grow
// the map without bound.
constexpr std::size_t MAX_ADDRESSES = 100000;

}  // namespace

bool RateLimiter::Allow(const std::string& address) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto refill = [&](Bucket& bucket) {
        const double seconds = std::chrono::duration<double>(now - bucket.filled).count();
        bucket.tokens = std::min(burst_, bucket.tokens + seconds * per_second_);
        bucket.filled = now;
    };
    if (buckets_.size() > MAX_ADDRESSES) {
        for (auto entry = buckets_.begin(); entry != buckets_.end();) {
            refill(entry->second);
            entry = entry->second.tokens >= burst_ ? buckets_.erase(entry) : std::next(entry);
        }
    }
    auto [entry, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& bucket = entry->second;
    refill(bucket);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}
