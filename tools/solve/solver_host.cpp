#include "tools/solve/solver_host.h"

#include "winapi/window_layer.h"

void SolverHost::BeginPoll(std::int64_t) {
    // The search polls the queue itself; the start of the route must be spent first.
    if (searching_ || searched_ || !cursor_.Finished()) return;
    searching_ = true;
    search_(MainWindow(), *this);
    searching_ = false;
    searched_ = true;
    pending_.clear();
    Deliver({InputKind::Close, 0});
}

bool SolverHost::NextDue(std::int64_t loop_ticks, InputEvent* event) {
    if (!pending_.empty()) {
        *event = pending_.front();
        pending_.pop_front();
        return true;
    }
    return !searching_ && cursor_.NextDue(loop_ticks, event);
}

bool SolverHost::WaitForInput(std::int64_t, InputEvent* event) {
    if (cursor_.TakeNext(event)) return true;
    // Gone inactive once the route's start is spent: there is no run to search from.
    if (searched_) return false;
    searched_ = true;
    *event = {InputKind::Close, 0};
    return true;
}
