/*
 * Holds the one backend the window layer talks to, with a silent one as fallback so that
 * CurrentBackend has an object to return from the start.
 */
#include "platform/backend.h"

#include "platform/window_layer.h"

namespace {

// Brings nothing, shows nothing: the layer alone, as the tests use it.
class QuietBackend final : public Backend {
  public:
    void WindowCreated(const char*, int, int) override {}
    void WindowDestroyed() override {}
    void DeliverDue(std::int64_t) override {}
    void WaitForInput(std::int64_t) override {}
    void BeforeLoopTick() override {}
    void PaintEnded(HDC) override {}
    void ShotTaken(HDC) override {}
    void MessageHandled(const HandledMessage&) override {}
};

QuietBackend quiet_backend;
Backend* current_backend = &quiet_backend;

}  // namespace

void SetBackend(Backend* backend) {
    // Only the pointer is kept, so a backend must stay alive for as long as it is installed.
    current_backend = backend != nullptr ? backend : &quiet_backend;
}

Backend& CurrentBackend() {
    return *current_backend;
}
