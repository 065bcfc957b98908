// Posted messages across threads, their order against input, dropped
// payloads, and window timers on the test clock.
#include "tests/platform/gui/wnd_test_util.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

using namespace wndtest;

namespace {

class PostedMessages : public WndTest {};
class WindowTimers : public WndTest {};

// Runs the event loop until done() holds. The bound is generous: it only
// turns a fault into a failure instead of a hang.
bool ProcessUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < limit) {
        PlatformProcessEvents();
        if (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

std::atomic<int> g_freed{0};
void FreeInt(UINT, WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<int*>(lParam);
    ++g_freed;
}

}   // namespace

TEST_F(PostedMessages, KeepEachPostersOrderAcrossThreadsAndComeBeforeLaterInput)
{
    RecWnd w;
    ASSERT_TRUE(w.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
    const HWND h = w;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    // Each message carries a heap payload written by its poster: the queue's
    // hand-off is what makes reading it on the UI thread safe.
    std::vector<std::vector<int>> seen(kThreads);
    int handled = 0;
    w.On(WM_APP + 1, [&](RecWnd&, WPARAM thread, LPARAM lp, LRESULT*) {
        auto* payload = reinterpret_cast<int*>(lp);
        seen[thread].push_back(*payload);
        delete payload;
        ++handled;
        return true;
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([h, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostMessage(h, WM_APP + 1, static_cast<WPARAM>(t), reinterpret_cast<LPARAM>(new int(i))));
        });
    // The UI thread takes messages while the posters still post.
    EXPECT_TRUE(ProcessUntil([&] { return handled == kThreads * kEach; }));
    for (auto& p : posters)
        p.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(seen[t][i], i) << "poster " << t;
    }

    // Posted before an input event: handled before it, without the event loop running.
    Log().clear();
    std::thread late([h] {
        PostMessage(h, WM_APP + 1, 0, reinterpret_cast<LPARAM>(new int(kEach)));
        PostMessage(h, WM_APP + 1, 1, reinterpret_cast<LPARAM>(new int(kEach)));
    });
    late.join();
    ASSERT_TRUE(PlatformInputMouse(h, PlatformMouse::Move, 3, 3));
    std::vector<UINT> order;
    for (const Rec& r : Only({WM_APP + 1, WM_MOUSEMOVE}))
        order.push_back(r.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_APP + 1, WM_APP + 1, WM_MOUSEMOVE}));
}

TEST_F(PostedMessages, APayloadWhoseWindowWentFirstIsFreedByItsDeleter)
{
    PlatformSetPostedMessageDeleter(WM_APP + 7, &FreeInt);
    g_freed = 0;
    auto* w = new RecWnd;
    w->deleteOnNcDestroy = true;
    ASSERT_TRUE(w->Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP));
    const HWND h = *w;
    std::thread poster([h] {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(PostMessage(h, WM_APP + 7, 0, reinterpret_cast<LPARAM>(new int(i))));
    });
    poster.join();
    ASSERT_TRUE(PostMessage(h, WM_APP + 8, 0, 0));   // no deleter: just dropped
    ::DestroyWindow(h);
    PlatformProcessEvents();
    EXPECT_EQ(g_freed.load(), 3);
    EXPECT_TRUE(Only({WM_APP + 7, WM_APP + 8}).empty());

    // Posting to a window that is gone fails: the poster keeps its payload.
    auto* kept = new int(9);
    EXPECT_FALSE(PostMessage(h, WM_APP + 7, 0, reinterpret_cast<LPARAM>(kept)));
    PlatformProcessEvents();
    EXPECT_EQ(g_freed.load(), 3);
    delete kept;
    PlatformSetPostedMessageDeleter(WM_APP + 7, nullptr);
}

TEST_F(PostedMessages, PreTranslateSeesThemFromTheTargetUpToItsTopLevelWindow)
{
    RecWnd top, child;
    ASSERT_TRUE(top.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(child.Make(&top, RECT{0, 0, 20, 20}));
    std::vector<HWND> asked;
    child.preTranslate = [&](MSG* m) {
        if (m->message == WM_APP + 2)
            asked.push_back(child);
        return FALSE;
    };
    top.preTranslate = [&](MSG* m) {
        if (m->message != WM_APP + 2)
            return FALSE;
        asked.push_back(top);
        return m->wParam == 1 ? TRUE : FALSE;   // swallows the second
    };
    child.PostMessage(WM_APP + 2, 0, 0);
    child.PostMessage(WM_APP + 2, 1, 0);
    PlatformProcessEvents();
    EXPECT_EQ(asked, (std::vector<HWND>{child, top, child, top}));
    auto got = Only({WM_APP + 2});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 0u);
    // SendMessage goes straight to the window.
    asked.clear();
    child.SendMessage(WM_APP + 2, 1, 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Only({WM_APP + 2}).size(), 2u);
}

TEST_F(WindowTimers, FollowTheTestClockInDueOrderAfterThePostedMessages)
{
    PlatformUseTestClock(true);
    RecWnd w;
    ASSERT_TRUE(w.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP));
    ASSERT_EQ(w.SetTimer(1, 10), 1u);
    ASSERT_EQ(w.SetTimer(2, 25), 2u);
    w.PostMessage(WM_APP + 3, 0, 0);
    PlatformAdvanceClock(9);
    EXPECT_TRUE(Only({WM_TIMER}).empty());
    PlatformAdvanceClock(41);
    std::vector<UINT> order;
    for (const Rec& r : Only({WM_TIMER, WM_APP + 3}))
        order.push_back(r.message == WM_TIMER ? static_cast<UINT>(r.wParam) : 0);
    // The posted message first, then 10, 20, 25, 30, 40, 50 and 50.
    EXPECT_EQ(order, (std::vector<UINT>{0, 1, 1, 2, 1, 1, 1, 2}));

    // A handler may kill its timer; a window's timers end with it.
    Log().clear();
    w.On(WM_TIMER, [](RecWnd& self, WPARAM id, LPARAM, LRESULT*) {
        if (id == 1)
            self.KillTimer(1);
        return true;
    });
    PlatformAdvanceClock(30);
    EXPECT_EQ(Only({WM_TIMER}).size(), 2u);   // 1 at 60 (then killed), 2 at 75
    EXPECT_FALSE(w.KillTimer(1));
    w.DestroyWindow();
    Log().clear();
    PlatformAdvanceClock(100);
    EXPECT_TRUE(Only({WM_TIMER}).empty());
}

TEST_F(WindowTimers, AReplacedTimerStartsOverAndALateOneFiresOnce)
{
    PlatformUseTestClock(true);
    RecWnd w;
    ASSERT_TRUE(w.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP));
    w.SetTimer(5, 10);
    PlatformAdvanceClock(8);
    w.SetTimer(5, 10);   // same id: due 10 ms from now, not at 10
    PlatformAdvanceClock(5);
    EXPECT_TRUE(Only({WM_TIMER}).empty());
    PlatformAdvanceClock(5);
    EXPECT_EQ(Only({WM_TIMER}).size(), 1u);
    // A handler that takes long (the clock moved on inside it) gets one more, not a burst.
    Log().clear();
    bool slow = true;
    w.On(WM_TIMER, [&](RecWnd&, WPARAM, LPARAM, LRESULT*) {
        if (slow) {
            slow = false;
            PlatformUseTestClock(true, static_cast<DWORD>(PlatformClockNow() + 55));
        }
        return true;
    });
    PlatformAdvanceClock(10);
    PlatformAdvanceClock(10);
    EXPECT_EQ(Only({WM_TIMER}).size(), 2u);
}

TEST_F(WindowTimers, WithTheRealClockTheEventLoopDrivesThem)
{
    RecWnd w;
    ASSERT_TRUE(w.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP));
    int ticks = 0;
    w.On(WM_TIMER, [&](RecWnd& self, WPARAM id, LPARAM, LRESULT*) {
        if (id == 3 && ++ticks == 3)
            self.KillTimer(3);   // from inside its own tick
        return true;
    });
    ASSERT_EQ(w.SetTimer(3, 1), 3u);
    EXPECT_TRUE(ProcessUntil([&] { return ticks == 3; }));
    EXPECT_FALSE(w.KillTimer(3));
    PlatformProcessEvents();
    EXPECT_EQ(ticks, 3);
}
