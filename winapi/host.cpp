/*
 * Keeps the one host pointer that the window layer calls through; it points at a host that does
 * nothing until another is set, so CurrentHost can return a reference without a check.
 */
#include "winapi/host.h"

#include "winapi/window_layer.h"

namespace {

// Brings nothing, shows nothing: the layer alone, as the tests use it.
class QuietHost final : public Host {
  public:
    void WindowCreated(const char*, int, int) override {}
    void WindowDestroyed() override {}
    void BeginPoll(std::int64_t) override {}
    bool NextDue(std::int64_t, InputEvent*) override { return false; }
    bool WaitForInput(std::int64_t, InputEvent*) override { return false; }
    void WaitForTickSlot() override {}
    void PaintEnded(HDC) override {}
    void ShotTaken(HDC) override {}
    void MessageHandled(const HandledMessage&) override {}
};

QuietHost quiet_host;
Host* current_host = &quiet_host;

}  // namespace

// The host is not owned here: it must stay alive until another replaces it.
void SetHost(Host* host) {
    current_host = host != nullptr ? host : &quiet_host;
}

Host& CurrentHost() {
    return *current_host;
}
