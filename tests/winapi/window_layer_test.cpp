// The window layer under a window procedure of the test's own.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "pacing/tick_slot.h"
#include "winapi/gdi/client_surface.h"
#include "winapi/host.h"
#include "winapi/window_layer.h"

namespace {

// One entry per call of TestProc, written as the call begins, so a message sent from inside
// another stands after it with a greater depth.
struct Seen {
    UINT message;
    WPARAM wparam;
    int depth;  // 0 when called from outside the procedure
};

// Kept at file level because a window procedure is a plain function with no pointer to the
// fixture. SetUp empties the log but leaves `depth` alone, which is back at 0 once every call of
// TestProc has returned.
std::vector<Seen> entered;
int depth = 0;
// What TestProc answers to WM_CREATE: 0 lets the creation go on, -1 makes it fail. SetUp puts it
// back to 0 for the next test.
LRESULT create_result = 0;

LRESULT CALLBACK TestProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Logged before `depth` goes up, so a call from a test records 0 and one made by
    // DefWindowProcA on its behalf records 1.
    entered.push_back({message, wparam, depth});
    ++depth;
    LRESULT result = 0;
    switch (message) {
        case WM_CREATE:
            result = create_result;
            break;
        case WM_DESTROY:
            // The exit code travels in the wParam of WM_QUIT, where NothingReachesADestroyedWindow
            // looks for this 7.
            PostQuitMessage(7);
            break;
        default:
            // Painting, erasing and closing are left to the layer's default handling, so the tests
            // see its nested messages as well.
            result = DefWindowProcA(window, message, wparam, lparam);
    }
    --depth;
    return result;
}

// Brings what a test puts in `due` at the poll of its tick (fixed when the poll begins, as a
// replay's are), and `on_wait` one at a wait.
class ScriptHost final : public Host {
  public:
    // Keyed by T, the loop tick count that the layer hands to BeginPoll. A batch put under a T
    // that is never polled stays here.
    std::map<std::int64_t, std::deque<InputEvent>> due;
    std::deque<InputEvent> on_wait;
    std::vector<std::int64_t> poll_calls;  // T at each poll that asked
    int waits = 0;
    int shots = 0;
    int paints_ended = 0;
    std::vector<HandledMessage> handled;

    void WindowCreated(const char*, int, int) override {}
    void WindowDestroyed() override {}
    void BeginPoll(std::int64_t loop_ticks) override {
        poll_calls.push_back(loop_ticks);
        // The whole batch moves out at once, so what a test adds to `due` later waits for the next
        // BeginPoll. Indexing a T with no entry makes an empty one, which the erase below removes
        // again.
        polled_ = std::move(due[loop_ticks]);
        due.erase(loop_ticks);
    }
    // The tick is ignored because BeginPoll has already picked the batch.
    bool NextDue(std::int64_t, InputEvent* event) override { return Take(&polled_, event); }
    bool WaitForInput(std::int64_t, InputEvent* event) override {
        // Counted even if there is nothing to give, so `waits` tells how often the layer asked,
        // not how often it got an event.
        ++waits;
        return Take(&on_wait, event);
    }
    void WaitForTickSlot() override {}
    void PaintEnded(HDC) override { ++paints_ended; }
    void ShotTaken(HDC) override { ++shots; }
    void MessageHandled(const HandledMessage& message) override { handled.push_back(message); }

  private:
    std::deque<InputEvent> polled_;

    static bool Take(std::deque<InputEvent>* events, InputEvent* event) {
        // On an empty queue `*event` is left as it was; only the result tells the caller that
        // nothing came.
        if (events->empty()) return false;
        *event = events->front();
        events->pop_front();
        return true;
    }
};

class WindowLayerTest : public testing::Test {
  protected:
    void SetUp() override {
        // Must come before the registration below: a class left from the previous test would make
        // RegisterClassA return 0 and fail the assertion.
        ResetWindowLayer();
        entered.clear();
        create_result = 0;
        SetHost(&host);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = TestProc;
        // The white brush is what the expose test later finds in the pixels.
        window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        window_class.lpszClassName = "Test";
        ASSERT_NE(RegisterClassA(&window_class), 0);
    }
    void TearDown() override {
        // The host is a member of the fixture and dies with it, so the layer has to let go of the
        // pointer first.
        SetHost(nullptr);
        ResetWindowLayer();
    }

    HWND Create() {
        return CreateWindowExA(0, "Test", "t", 0, 0, 0, 600, 705, nullptr, nullptr, nullptr,
                               nullptr);
    }

    // Creates the window and takes its first paint, leaving it valid and the log empty.
    HWND CreatePainted() {
        HWND window = Create();
        // The paint goes straight to TestProc without a poll, so `poll_calls` stays empty. It does
        // count as a paint, which is why later messages report `paints` as 1.
        UpdateWindow(window);
        entered.clear();
        host.handled.clear();
        return window;
    }

    // The message the next poll yields, or WM_NULL for none.
    UINT Poll() {
        // The message is taken but not dispatched: TestProc doesn't see it, and a pending paint
        // stays pending.
        MSG msg;
        return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) ? msg.message : WM_NULL;
    }

    UINT PollAndDispatch() {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return WM_NULL;
        // Dispatching a WM_PAINT lets DefWindowProcA validate the window, so the next poll can get
        // past it.
        DispatchMessageA(&msg);
        return msg.message;
    }

    ScriptHost host;
};

TEST_F(WindowLayerTest, CreationRunsCreateFirstAndLeavesTheWindowToBePaintedWithErase) {
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].message, WM_CREATE);

    // The result is the earlier visibility: FALSE for a window that was hidden, then TRUE.
    EXPECT_EQ(ShowWindow(window, SW_SHOWDEFAULT), FALSE);
    EXPECT_EQ(ShowWindow(window, SW_SHOWDEFAULT), TRUE);  // activates only the first time
    UpdateWindow(window);
    UpdateWindow(window);  // valid now: no second paint
    std::vector<UINT> messages;
    for (const Seen& seen : entered)
        messages.push_back(seen.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_CREATE, WM_ACTIVATEAPP, WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(entered[1].wparam, 1u);
    EXPECT_EQ(entered[3].depth, 1);  // the erase runs inside the paint
    EXPECT_EQ(host.paints_ended, 1);
}

TEST_F(WindowLayerTest, FailedCreationDestroysTheWindow) {
    // The creation fails after WM_CREATE has run, so the log holds WM_CREATE and then WM_DESTROY,
    // and the caller gets null.
    create_result = -1;
    EXPECT_EQ(Create(), nullptr);
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[1].message, WM_DESTROY);
    EXPECT_EQ(CreateWindowExA(0, "Nobody", "t", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(WindowLayerTest, ClassRegistersOnce) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = TestProc;
    window_class.lpszClassName = "Test";
    // SetUp has already registered "Test", so this is the second attempt.
    EXPECT_EQ(RegisterClassA(&window_class), 0);
    window_class.lpszClassName = "Other";
    EXPECT_NE(RegisterClassA(&window_class), 0);
    window_class.lpfnWndProc = nullptr;
    // A fresh name, so that the null procedure is the only reason left for the refusal.
    window_class.lpszClassName = "Third";
    EXPECT_EQ(RegisterClassA(&window_class), 0);
}

// The program's icon comes from its own module, the system's from none; any other is missing.
TEST_F(WindowLayerTest, IconsTheClassAsksFor) {
    // Only the address matters: it gives a non-null instance handle.
    static char module;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&module);
    HICON program = LoadIconA(instance, MAKEINTRESOURCEA(103));
    HICON system = LoadIconA(nullptr, IDI_APPLICATION);
    EXPECT_NE(program, nullptr);
    EXPECT_NE(system, nullptr);
    EXPECT_NE(program, system);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(103)), nullptr);
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(104)), nullptr);
    EXPECT_EQ(LoadIconA(instance, IDI_APPLICATION), nullptr);
}

TEST_F(WindowLayerTest, PollTakesQueuedThenPaintThenDueEvents) {
    HWND window = CreatePainted();
    // The first poll at T 0 queues both events and returns the timer; the command stays behind for
    // the next poll.
    host.due[0] = {{InputKind::Timer, 0}, {InputKind::Command, 40002}};
    EXPECT_EQ(Poll(), WM_TIMER);  // one poll takes all that is due at its start
    host.due[0] = {{InputKind::KeyDown, 0x25}};
    InvalidateRect(window, nullptr, FALSE);

    EXPECT_EQ(Poll(), WM_COMMAND);
    EXPECT_EQ(host.poll_calls.size(), 1u);  // nothing asked while the queue holds a message
    // Dispatched, not just taken, or the window would stay invalid and the key below would never
    // be asked for.
    EXPECT_EQ(PollAndDispatch(), WM_PAINT);
    EXPECT_EQ(host.poll_calls.size(), 1u);  // nor while a paint is pending
    EXPECT_EQ(Poll(), WM_KEYDOWN);
    EXPECT_EQ(Poll(), WM_NULL);
    // One call for the timer and command, one for the key, one that found nothing. T stays 0
    // because no loop tick was handled.
    EXPECT_EQ(host.poll_calls, (std::vector<std::int64_t>{0, 0, 0}));
}

TEST_F(WindowLayerTest, PaintComesAgainUntilValidated) {
    HWND window = CreatePainted();
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(Poll(), WM_PAINT);
    EXPECT_EQ(Poll(), WM_PAINT);  // taking it does not validate; BeginPaint does
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    EXPECT_EQ(Poll(), WM_NULL);
}

TEST_F(WindowLayerTest, ExposeErasesWithTheClassBrushBeforeThePaint) {
    HWND window = CreatePainted();
    int width = 0;
    int height = 0;
    // Black differs from the white class brush, so a pixel shows whether an erase took place.
    FillClientSurface(GetDC(window), 0x000000);
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(PollAndDispatch(), WM_PAINT);
    EXPECT_EQ(ClientSurfacePixels(GetDC(window), &width, &height)[0], 0x000000u);  // no erase asked

    // An expose yields no message of its own. It marks the window for paint with erase, and the
    // same poll returns the WM_PAINT.
    host.due[0] = {{InputKind::Expose, 0}};
    EXPECT_EQ(PollAndDispatch(), WM_PAINT);
    const std::uint32_t* pixels = ClientSurfacePixels(GetDC(window), &width, &height);
    EXPECT_EQ(width, CLIENT_WIDTH);
    EXPECT_EQ(height, CLIENT_HEIGHT);
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    EXPECT_EQ(pixels[width * height - 1], 0xFFFFFFu);
    std::vector<UINT> messages;
    for (const Seen& seen : entered)
        messages.push_back(seen.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_PAINT, WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(WindowLayerTest, KeyIsHeldFromTakingItsKeyDownUntilTakingItsKeyUp) {
    CreatePainted();
    BYTE keys[256];
    // Both events enter the queue in the first poll, yet the key reads as held in between: the
    // state follows the taking of messages, not their arrival. The high bit, 0x80, marks a key
    // that is down.
    host.due[0] = {{InputKind::KeyDown, 0x25}, {InputKind::KeyUp, 0x25}};
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_EQ(keys[0x25], 0);
    EXPECT_EQ(Poll(), WM_KEYDOWN);
    GetKeyboardState(keys);
    EXPECT_EQ(keys[0x25], 0x80);
    EXPECT_EQ(keys[0x26], 0);
    EXPECT_EQ(Poll(), WM_KEYUP);
    GetKeyboardState(keys);
    EXPECT_EQ(keys[0x25], 0);
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

TEST_F(WindowLayerTest, NothingReachesADestroyedWindow) {
    HWND window = CreatePainted();
    host.due[0] = {{InputKind::KeyDown, 0x0D},
                   {InputKind::KeyDown, 0x0D},
                   {InputKind::Shot, 0},
                   {InputKind::Expose, 0}};
    // This key is never dispatched, so the log will hold WM_DESTROY alone.
    EXPECT_EQ(Poll(), WM_KEYDOWN);  // the rest stays queued
    host.due[0] = {{InputKind::KeyDown, 0x0D}};
    host.on_wait = {{InputKind::KeyDown, 0x0D}};
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].message, WM_DESTROY);

    MSG msg;
    // The quit comes although a key, a shot and an expose were still queued. After it the polls
    // and waits return empty without asking the host, so `poll_calls` stays at 1 and `waits` at 0,
    // whatever `due` and `on_wait` hold.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(Poll(), WM_NULL);
    EXPECT_FALSE(WaitMessage());
    EXPECT_EQ(SendMessageA(window, WM_TIMER, 0, 0), 0);
    EXPECT_FALSE(InvalidateRect(window, nullptr, TRUE));
    EXPECT_EQ(GetDC(window), nullptr);

    EXPECT_EQ(entered.size(), 1u);
    EXPECT_EQ(host.shots, 0);
    EXPECT_EQ(host.poll_calls.size(), 1u);
    EXPECT_EQ(host.waits, 0);
}

TEST_F(WindowLayerTest, CloseByDefaultDestroysInsideTheCloseMessage) {
    CreatePainted();
    host.due[0] = {{InputKind::Close, 0}};
    // DefWindowProcA answers WM_CLOSE by destroying the window before it returns, hence the depth
    // of 1 below.
    EXPECT_EQ(PollAndDispatch(), WM_CLOSE);
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[1].message, WM_DESTROY);
    EXPECT_EQ(entered[1].depth, 1);
    EXPECT_EQ(MainWindow(), nullptr);
    EXPECT_EQ(Poll(), WM_QUIT);
}

TEST_F(WindowLayerTest, ShotActsWhenItReachesTheFrontOfTheQueue) {
    CreatePainted();
    host.due[0] = {{InputKind::KeyDown, 0x0D}, {InputKind::Shot, 0}, {InputKind::KeyUp, 0x0D}};
    EXPECT_EQ(Poll(), WM_KEYDOWN);
    EXPECT_EQ(host.shots, 0);
    // One poll does both: it meets the shot at the front, has it taken, and goes on to return the
    // key up.
    EXPECT_EQ(Poll(), WM_KEYUP);
    EXPECT_EQ(host.shots, 1);
}

TEST_F(WindowLayerTest, OnlyTheLoopsOwnTickCountsInT) {
    HWND window = CreatePainted();
    // The slot is used up by the first WM_TIMER after it, which raises T from 0 to 1. The second
    // send finds none and leaves T at 1.
    WaitForTickSlot();
    SendMessageA(window, WM_TIMER, 0, 0);
    SendMessageA(window, WM_TIMER, 0, 0);  // sent without a slot: from elsewhere
    // Filed under 1 because T has already moved; under 0 this poll would not find it. A timer that
    // arrives as an input event doesn't count as a loop tick either.
    host.due[1] = {{InputKind::Timer, 0}};
    PollAndDispatch();
    WaitForTickSlot();
    SendMessageA(window, WM_TIMER, 0, 0);
    ASSERT_EQ(host.handled.size(), 4u);
    const bool loop_tick[] = {true, false, false, true};
    // T as reported includes the tick just handled, so the first message already shows 1.
    const std::int64_t t[] = {1, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host.handled[i].message, WM_TIMER);
        EXPECT_EQ(host.handled[i].loop_tick, loop_tick[i]) << i;
        EXPECT_EQ(host.handled[i].loop_ticks, t[i]) << i;
        EXPECT_EQ(host.handled[i].paints, 1) << i;
    }
    Poll();
    EXPECT_EQ(host.poll_calls.back(), 2);
}

TEST_F(WindowLayerTest, WaitAsksTheHostOnlyWhenNothingIsThere) {
    HWND window = CreatePainted();
    host.due[0] = {{InputKind::KeyDown, 1}, {InputKind::KeyDown, 2}};
    // Takes key 1 and leaves key 2 queued, which is enough for the wait below to return at once.
    Poll();
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(host.waits, 0);
    Poll();
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(host.waits, 0);
    // Clears the pending paint, so that neither a message nor a paint is left and the next wait
    // has to turn to the host.
    PollAndDispatch();
    host.on_wait = {{InputKind::Activate, 1}};
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(host.waits, 1);
    // The event the wait brought in was queued, not consumed, so the poll after it returns it as a
    // message.
    EXPECT_EQ(Poll(), WM_ACTIVATEAPP);
}

}  // namespace
