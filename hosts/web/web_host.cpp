#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "winapi/gdi/client_surface.h"

namespace {

constexpr std::int64_t MICROSECONDS = 1000000;

std::int64_t Now() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
}

// Resolves on the page's next input, or also on the next animation frame or after
// `milliseconds` when that is not negative. The page's script keeps the one waiter.
EM_ASYNC_JS(void, WaitForPage, (double milliseconds), {
    await new Promise(function(resolve) { Module.velkor2Wait(resolve, milliseconds); });
});

EM_JS(void, ShowFrame, (const std::uint32_t* rgba, int width, int height),
      { Module.velkor2Show(rgba, width, height); });

EM_JS(int, PageHasFocus, (), { return Module.velkor2HasFocus() ? 1 : 0; });

// From here on the page's keys reach the game: what the page says and lets through follows it.
EM_JS(void, TellPageLiveInput, (), { Module.velkor2LiveInput(); });

}  // namespace

WebHost::WebHost(Replay replay, TraceSink* trace, const GameState& state)
    : recorder_(nullptr),
      journal_(
          std::move(replay), &recorder_, [] { return Now() / 1000; },
          // After the replay the page takes over, from the activation the replay left.
          [this] {
              live_input_ = true;
              TellPageLiveInput();
              PageActive(PageHasFocus() != 0);
          }),
      schedule_(DEFAULT_TICKS_PER_SECOND, MICROSECONDS, Now()),
      trace_(trace),
      records_(state, recorder_, DEFAULT_TICKS_PER_SECOND) {
    recorder_.DescribeHost("web", DEFAULT_TICKS_PER_SECOND);
}

void WebHost::WindowShown() {
    if (!journal_.ReplayPlaying()) {
        live_input_ = true;
        TellPageLiveInput();
        PageActive(PageHasFocus() != 0);
    }
}

void WebHost::WindowDestroyed() {
    journal_.WindowGone();
    records_.GameEnded();
}

void WebHost::AddLive(const InputEvent& event) {
    if (live_input_) journal_.AddLive(event);
}

void WebHost::PageActive(bool active) {
    if (live_input_) journal_.ReportFocus(active);
}

void WebHost::BeginPoll(std::int64_t loop_ticks) {
    journal_.BeginPoll(loop_ticks);
}

bool WebHost::NextDue(std::int64_t loop_ticks, InputEvent* event) {
    return journal_.NextDue(loop_ticks, event);
}

bool WebHost::WaitForInput(std::int64_t loop_ticks, InputEvent* event) {
    // A replay hands its next event over at once; the page's input is waited for.
    while (!journal_.ReplayPlaying() && !journal_.HasHeld())
        WaitForPage(-1);
    return journal_.TakeForWait(loop_ticks, event);
}

void WebHost::WaitForTickSlot() {
    for (;;) {
        const bool closing = journal_.ClosePending();
        if (!menu_open_ && !closing) ticks_owed_ += schedule_.TakeDue(Now());
        if ((ticks_owed_ > 0 && !menu_open_) || closing) break;
        const double wait = static_cast<double>(schedule_.NextDue() - Now()) / 1000.0;
        WaitForPage(menu_open_ ? -1 : std::max(wait, 0.0));
    }
    if (ticks_owed_ > 0) --ticks_owed_;
}

void WebHost::PaintEnded(HDC client_surface) {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = ClientSurfacePixels(client_surface, &width, &height);
    if (pixels == nullptr) return;
    // Turned here rather than by the page's script, which takes several times as long.
    shown_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const std::uint32_t p = pixels[i];
        shown_[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
    ShowFrame(shown_.data(), width, height);
}

void WebHost::MessageHandled(const HandledMessage& handled) {
    // The page keeps its trace in memory, where a write cannot fail.
    if (trace_ != nullptr) trace_->Write(handled);
    records_.MessageHandled(handled);
}
