/*
 * Turns the command line into Options, one option and its value at a time. ParseOptions returns
 * true only if every argument was accepted and both required options were given. On false, a
 * non-empty error says what was wrong and an empty one means help was asked for; options may by
 * then be partly filled. Numeric options go through the `numeric` lambda, which has Number check
 * the range and leaves the result in `number` for the branch to store.
 */
#include "records_service/options.h"

#include <charconv>
#include <cstdint>

const char* const USAGE =
    "usage: velkor2-records --listen ADDRESS:PORT --database sqlite:PATH|postgresql://...\n"
    "       [--web FOLDER] [--verifier PROGRAM] [--workers N] [--http-threads N]\n"
    "       [--cpu-seconds N] [--memory-mib N] [--tick-budget N] [--verifier-nice N]\n"
    "       [--gif-cpu-seconds N] [--gifs-at-once N] [--submits-per-minute N]\n"
    "       [--reads-per-second N]\n";

namespace {

// Both bounds are inclusive. from_chars takes no leading space or plus sign and reports overflow,
// and the end check refuses trailing text: "12x" stops at the x. `value` may be overwritten even
// when the answer is false, so callers use it only on true.
bool Number(const std::string& text, std::int64_t lowest, std::int64_t highest,
            std::int64_t& value) {
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    return problem == std::errc() && end == text.data() + text.size() && value >= lowest &&
           value <= highest;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool listening = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Looked at before the check for a value, since it takes none.
        if (option == "--help") {
            error = "";
            return false;
        }
        if (i + 1 >= argc) {
            error = option + ": needs a value";
            return false;
        }
        // Taken whatever it looks like: "--web --help" names a folder "--help". Moving i here lets
        // the loop's own step land on the next option.
        const std::string value = argv[++i];
        std::int64_t number = 0;
        const auto numeric = [&](std::int64_t lowest, std::int64_t highest) {
            if (Number(value, lowest, highest, number)) return true;
            error = option + ": '" + value + "' is not a number from " + std::to_string(lowest) +
                    " to " + std::to_string(highest);
            return false;
        };
        if (option == "--listen") {
            // The last colon splits, so an IPv6 address keeps its own: "::1:8080" gives "::1" and
            // 8080. Port 0 is let through, and main then binds to any free port.
            const std::size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 ||
                !Number(value.substr(colon + 1), 0, 65535, number)) {
                error = "--listen: '" + value + "' is not ADDRESS:PORT";
                return false;
            }
            options.host = value.substr(0, colon);
            options.port = static_cast<int>(number);
            listening = true;
        } else if (option == "--database") {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (value.rfind("sqlite:", 0) != 0 && value.rfind("postgresql://", 0) != 0 &&
                value.rfind("postgres://", 0) != 0) {
                error = "--database: '" + value + "' is neither sqlite:PATH nor postgresql://...";
                return false;
            }
            options.database = value;
        } else if (option == "--web") {
            options.web = value;
        } else if (option == "--verifier") {
            options.verifier = value;
        } else if (option == "--workers") {
            // 0 is accepted because main replaces it with the number of hardware threads.
            if (!numeric(0, 1024)) return false;
            options.workers = static_cast<int>(number);
        } else if (option == "--http-threads") {
            if (!numeric(4, 4096)) return false;
            options.http_threads = static_cast<int>(number);
        } else if (option == "--cpu-seconds") {
            if (!numeric(1, 3600)) return false;
            options.verifier_limits.cpu_seconds = static_cast<int>(number);
        } else if (option == "--memory-mib") {
            // 0 means no bound. The highest, 1 << 20 MiB, is 2^40 bytes, so RunChild's shift to
            // bytes fits in 64 bits.
            if (!numeric(0, 1 << 20)) return false;
            options.verifier_limits.memory_mib = number;
        } else if (option == "--tick-budget") {
            if (!numeric(1, INT32_MAX)) return false;
            options.verifier_limits.tick_budget = number;
        } else if (option == "--verifier-nice") {
            if (!numeric(0, 19)) return false;
            options.verifier_limits.niceness = static_cast<int>(number);
        } else if (option == "--gif-cpu-seconds") {
            // Only the CPU time and the count are set apart for GIFs; main copies memory and
            // niceness from the verifier's limits.
            if (!numeric(1, 3600)) return false;
            options.gif_limits.cpu_seconds = static_cast<int>(number);
        } else if (option == "--gifs-at-once") {
            if (!numeric(1, 1024)) return false;
            options.gif_limits.at_once = static_cast<int>(number);
        } else if (option == "--submits-per-minute") {
            if (!numeric(1, 1000000)) return false;
            options.service_limits.submits_per_minute = static_cast<double>(number);
        } else if (option == "--reads-per-second") {
            if (!numeric(1, 1000000)) return false;
            options.service_limits.reads_per_second = static_cast<double>(number);
        } else {
            error = option + ": unknown option";
            return false;
        }
    }
    // An empty database can only mean the option was not given, as the prefix test refuses an
    // empty value.
    if (!listening || options.database.empty()) {
        error = "--listen and --database are needed";
        return false;
    }
    return true;
}
