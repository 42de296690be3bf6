// Passes every call on to another backend, the real headless one as a rule; a watcher
// overrides what it wants to see and calls on.
#pragma once

#include <string>

#include "platform/backend.h"

class ForwardingBackend : public Backend {
  public:
    explicit ForwardingBackend(Backend* inner) : inner_(inner) {}

    void WindowCreated(const char* title, int width, int height) override {
        inner_->WindowCreated(title, width, height);
    }
    void WindowDestroyed() override { inner_->WindowDestroyed(); }
    void DeliverDue(std::int64_t loop_ticks) override { inner_->DeliverDue(loop_ticks); }
    void WaitForInput(std::int64_t loop_ticks) override { inner_->WaitForInput(loop_ticks); }
    void BeforeLoopTick() override { inner_->BeforeLoopTick(); }
    void PaintEnded(HDC surface) override { inner_->PaintEnded(surface); }
    void ShotTaken(HDC surface) override { inner_->ShotTaken(surface); }
    void MessageHandled(const HandledMessage& handled) override { inner_->MessageHandled(handled); }
    bool Finish(std::string* error) override { return inner_->Finish(error); }

  private:
    Backend* inner_;
};
