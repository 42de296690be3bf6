#include "tools/solve/solver_backend.h"

#include "platform/window_layer.h"

void SolverBackend::DeliverDue(std::int64_t loop_ticks) {
    // The search polls the queue itself; nothing more enters it meanwhile.
    if (searching_ || searched_) return;
    if (!cursor_.Finished()) {
        cursor_.DeliverDue(loop_ticks);
        return;
    }
    searching_ = true;
    search_(MainWindow());
    searching_ = false;
    searched_ = true;
    QueueInput({InputKind::Close, 0});
}

void SolverBackend::WaitForInput(std::int64_t) {
    // The game went inactive: nothing to search from.
    if (!cursor_.DeliverNext()) QueueInput({InputKind::Close, 0});
}
