#include "records/best_file.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>

std::string RunFileLine(const KeptRun& run) {
    char line[200];
    std::snprintf(line, sizeof line, "%s %d %s %" PRId64 " %d %s %s %d\n", run.date.c_str(),
                  run.result.level, OutcomeName(run.result.outcome), run.result.ticks,
                  run.result.clock_left, run.result.fresh ? "fresh" : "continued",
                  run.live ? "live" : "played", run.speed);
    return line;
}

std::string BestFileText(const KeptRun& run, const Replay& recording) {
    Replay trimmed;
    trimmed.notes = recording.notes;
    for (const ReplayEvent& event : recording.events) {
        if (event.tick > run.result.last_tick) break;
        trimmed.events.push_back(event);
    }
    // A replay closes once its last tick's events are in; the run's last paint needs one there,
    // and the goal's picture is what the committed routes end with too.
    trimmed.events.push_back(
        {static_cast<std::uint32_t>(run.result.last_tick), {InputKind::Shot, 0}});
    auto& times = trimmed.notes.live_times;
    while (!times.empty() && times.back().tick > run.result.last_tick)
        times.pop_back();
    std::string text = FormatReplay(trimmed);
    const std::size_t header_end = text.find('\n') + 1;
    return text.insert(header_end, BEST_NOTE + RunFileLine(run));
}

// Worked out here rather than with gmtime: the page's build would carry the time zone code of
// its C library for it.
std::string UtcDate(std::int64_t seconds) {
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const std::int64_t second_of_day = seconds - days * 86400;
    // Days since 1970-01-01 to a civil date, in eras of 400 years that begin on 1 March.
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const std::int64_t day_of_era = shifted - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
    const std::int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    char date[128];  // room for any six numbers, so that nothing is cut
    std::snprintf(
        date, sizeof date,
        "%04" PRId64 "-%02" PRId64 "-%02" PRId64 "T%02" PRId64 ":%02" PRId64 ":%02" PRId64 "Z",
        year, month, day, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
    return date;
}

std::string DateNow() {
    return UtcDate(static_cast<std::int64_t>(std::time(nullptr)));
}
