#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "replay/trace_line.h"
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

EM_JS(void, ShowFrame, (const std::uint32_t* pixels, int width, int height),
      { Module.velkor2Show(pixels, width, height); });

EM_JS(int, PageHasFocus, (), { return Module.velkor2HasFocus() ? 1 : 0; });

// From here on the page's keys reach the game: what the page says and lets through follows it.
EM_JS(void, TellPageLiveInput, (), { Module.velkor2LiveInput(); });

}  // namespace

WebHost::WebHost(const Replay& replay, bool tracing, const GameState& state)
    : replay_(replay),
      schedule_(DEFAULT_TICKS_PER_SECOND, MICROSECONDS, Now()),
      recorder_(nullptr),
      tracing_(tracing),
      state_(state) {
    recorder_.DescribeHost("web", DEFAULT_TICKS_PER_SECOND);
}

void WebHost::WindowShown() {
    window_alive_ = true;
    if (replay_.Finished()) {
        live_input_ = true;
        TellPageLiveInput();
        PageActive(PageHasFocus() != 0);
    }
}

void WebHost::WindowDestroyed() {
    window_alive_ = false;
    held_.clear();
}

void WebHost::AddLive(const InputEvent& event) {
    if (live_input_) held_.push_back(event);
}

void WebHost::PageActive(bool active) {
    if (!live_input_ || active == reported_active_) return;
    reported_active_ = active;
    // Focus that leaves and comes back before the game has heard of it changed nothing.
    const auto pending = std::find_if(held_.rbegin(), held_.rend(), [](const InputEvent& event) {
        return event.kind == InputKind::Activate;
    });
    if (pending != held_.rend()) {
        held_.erase(std::next(pending).base());
        return;
    }
    held_.push_back({InputKind::Activate, active ? 1u : 0u});
}

void WebHost::BeginPoll(std::int64_t loop_ticks) {
    // Live input enters only at the first poll of each tick, after a replay's events for that
    // tick; so the recording replays to the same order of messages.
    live_input_due_ = loop_ticks != live_input_tick_;
    live_input_tick_ = loop_ticks;
}

bool WebHost::TakeClose(InputEvent* event) {
    if (!close_wanted_ || !window_alive_) return false;
    close_wanted_ = false;
    *event = {InputKind::Close, 0};
    return true;
}

bool WebHost::NextDue(std::int64_t loop_ticks, InputEvent* event) {
    if (TakeClose(event)) return true;
    if (replay_.NextDue(loop_ticks, event)) {
        TakeReplayEvent(*event, loop_ticks);
        return true;
    }
    return live_input_due_ && TakeHeld(event, loop_ticks);
}

bool WebHost::WaitForInput(std::int64_t loop_ticks, InputEvent* event) {
    // One event per wait, as a replay delivers them, recorded one tick on: no tick can pass
    // while the game waits, so a replay hands it over in a wait too.
    if (TakeClose(event)) return true;
    if (replay_.TakeNext(event)) {
        TakeReplayEvent(*event, loop_ticks + 1);
        return true;
    }
    while (held_.empty() && !close_wanted_)
        WaitForPage(-1);
    return TakeClose(event) || TakeHeld(event, loop_ticks + 1);
}

void WebHost::WaitForTickSlot() {
    for (;;) {
        if (!menu_open_ && !close_wanted_) ticks_owed_ += schedule_.TakeDue(Now());
        if ((ticks_owed_ > 0 && !menu_open_) || close_wanted_) break;
        const double wait = static_cast<double>(schedule_.NextDue() - Now()) / 1000.0;
        WaitForPage(menu_open_ ? -1 : std::max(wait, 0.0));
    }
    if (ticks_owed_ > 0) --ticks_owed_;
}

void WebHost::PaintEnded(HDC client_surface) {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = ClientSurfacePixels(client_surface, &width, &height);
    if (pixels != nullptr) ShowFrame(pixels, width, height);
}

void WebHost::MessageHandled(const HandledMessage& handled) {
    if (!tracing_) return;
    const char* event_name = TraceEventName(handled);
    if (event_name != nullptr) AppendTraceLine(&trace_, event_name, handled, state_);
}

void WebHost::TakeReplayEvent(const InputEvent& event, std::int64_t loop_ticks) {
    if (event.kind == InputKind::Activate) replay_leaves_active_ = event.argument == 1;
    recorder_.Add(loop_ticks, event);
    if (!replay_.Finished()) return;
    // After the last one, the page takes over from the activation the replay left.
    live_input_ = true;
    TellPageLiveInput();
    reported_active_ = replay_leaves_active_;
    PageActive(PageHasFocus() != 0);
}

bool WebHost::TakeHeld(InputEvent* event, std::int64_t loop_ticks) {
    if (held_.empty()) return false;
    *event = held_.front();
    held_.pop_front();
    recorder_.AddLive(loop_ticks, *event, Now() / 1000);
    return true;
}
