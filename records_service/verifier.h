// A replay checked by `velkor2 --verify` in a child process that can do little else: bounded CPU
// time and address space, no file to write, nothing open but its input, a bounded replay length.
#pragma once

#include <cstdint>
#include <string>

#include "records_service/child_process.h"
#include "records_service/store.h"

struct VerifierLimits {
    int cpu_seconds = 2;
    std::int64_t memory_mib = 512;  // 0: no bound (a sanitized verifier reserves terabytes)
    std::int64_t tick_budget = 200000;
    int niceness = 0;  // of the verifier's and the GIF maker's processes
};

class Verifier {
  public:
    Verifier(std::string program, VerifierLimits limits)
        : program_(std::move(program)), limits_(limits) {}
    // The runs in the replay, or why it was refused.
    Verdict Verify(const std::string& body, const std::string& sha256) const;

  private:
    const std::string program_;
    const VerifierLimits limits_;
};

// The line of the first event past the budget, 0 when every tick is within it.
int LineBeyondTickBudget(const std::string& body, std::int64_t tick_budget);

// The verdict of a finished verifier: a refusal when the replay is at fault, a failure when the
// service is.
Verdict ReadVerifierRun(const ChildRun& run, const std::string& sha256);
