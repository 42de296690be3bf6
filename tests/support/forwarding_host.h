// Passes every call on to another host, the real headless one as a rule; a watcher overrides
// what it wants to see and calls on.
#pragma once

#include <string>

#include "winapi/host.h"

class ForwardingHost : public Host {
  public:
    explicit ForwardingHost(Host* inner) : inner_(inner) {}

    void WindowCreated(const char* title, int width, int height) override {
        inner_->WindowCreated(title, width, height);
    }
    void WindowDestroyed() override { inner_->WindowDestroyed(); }
    void BeginPoll(std::int64_t loop_ticks) override { inner_->BeginPoll(loop_ticks); }
    bool NextDue(std::int64_t loop_ticks, InputEvent* event) override {
        return inner_->NextDue(loop_ticks, event);
    }
    bool WaitForInput(std::int64_t loop_ticks, InputEvent* event) override {
        return inner_->WaitForInput(loop_ticks, event);
    }
    void WaitForTickSlot() override { inner_->WaitForTickSlot(); }
    void PaintEnded(HDC surface) override { inner_->PaintEnded(surface); }
    void ShotTaken(HDC surface) override { inner_->ShotTaken(surface); }
    void MessageHandled(const HandledMessage& handled) override { inner_->MessageHandled(handled); }
    bool Finish(std::string* error) override { return inner_->Finish(error); }

  private:
    Host* inner_;
};
