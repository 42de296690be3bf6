/*
 * Redraws one terminal line in place; a null stream_ turns Update and End into no-ops.
 */
#include "video/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

constexpr int BAR_WIDTH = 30;
constexpr std::chrono::milliseconds REDRAW_EVERY{200};

}  // namespace

// A total below 1 becomes 1, since Update divides by it.
ProgressBar::ProgressBar(std::FILE* stream, std::int64_t total_ticks)
    : stream_(stream != nullptr && isatty(fileno(stream)) ? stream : nullptr),
      total_(std::max<std::int64_t>(total_ticks, 1)) {}

void ProgressBar::Update(std::int64_t ticks_done) {
    if (stream_ == nullptr) return;
    Clock::time_point now = Clock::now();
    // The first call draws at once; later ones inside the interval are dropped, so the last update
    // may never show.
    if (shown_ && now - drawn_ < REDRAW_EVERY) return;
    drawn_ = now;
    shown_ = true;
    std::int64_t done = std::clamp<std::int64_t>(ticks_done, 0, total_);
    std::string bar(BAR_WIDTH, '-');
    // Rounds down: 50 of 200 ticks fill 7 of the 30 cells.
    std::fill_n(bar.begin(), done * BAR_WIDTH / total_, '#');
    double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stream_, "\r[%s] %lld/%lld ticks", bar.c_str(), static_cast<long long>(done),
                 static_cast<long long>(total_));
    // Guards the division by done; 50 of 200 ticks after 10 s gives 30 s left.
    if (done > 0)
        std::fprintf(stream_, ", %.0f s left",
                     seconds * static_cast<double>(total_ - done) / static_cast<double>(done));
    // Clears what a longer line before left behind.
    std::fputs("\033[K", stream_);
    std::fflush(stream_);
}

void ProgressBar::End() {
    if (stream_ == nullptr || !shown_) return;
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
}
