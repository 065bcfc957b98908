// Window timers. With the platform's test clock on they follow it through a
// clock listener (run on the UI thread inside PlatformAdvanceClock); with the
// real clock a Qt timer drives each one.
#include "platform/wnd_internal.h"

#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace wnd {
namespace {

// Qt timers go later: KillTimer may run inside the timer's own timeout.
struct LaterDelete {
    void operator()(QTimer* t) const
    {
        t->stop();
        t->deleteLater();
    }
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    std::uint64_t due;   // on the platform clock's line
    std::uint64_t serial;
    std::unique_ptr<QTimer, LaterDelete> qt;
};

std::vector<std::unique_ptr<Timer>>& Timers()
{
    static std::vector<std::unique_ptr<Timer>> timers;
    return timers;
}

std::uint64_t g_serial = 0;
UINT_PTR g_nextFreeId = 0x7F00;
bool g_inTimers = false;

Timer* FindTimer(HWND hwnd, UINT_PTR id)
{
    for (auto& t : Timers())
        if (t->hwnd == hwnd && t->id == id)
            return t.get();
    return nullptr;
}

Timer* FindSerial(std::uint64_t serial)
{
    for (auto& t : Timers())
        if (t->serial == serial)
            return t.get();
    return nullptr;
}

void Fire(std::uint64_t serial)
{
    Timer* t = FindSerial(serial);
    if (!t)
        return;
    const HWND hwnd = t->hwnd;
    const UINT_PTR id = t->id;
    const TIMERPROC proc = t->proc;
    const DWORD now = static_cast<DWORD>(PlatformClockNow());
    if (hwnd && !Find(hwnd))
        return;
    if (proc) {
        proc(hwnd, WM_TIMER, id, now);
        return;
    }
    MSG msg{hwnd, WM_TIMER, id, 0, now};
    WndQtDispatchQueued(msg);
}

class TestClockTimers : public PlatformClockListener {
public:
    bool NextDueAfter(std::uint64_t now, std::uint64_t* due) override
    {
        if (!OnUiThread() || g_inTimers)
            return false;
        bool any = false;
        for (auto& t : Timers()) {
            if (t->due > now + t->elapse)   // the clock was set back (or just switched)
                t->due = now + t->elapse;
            std::uint64_t d = t->due;
            if (d <= now)
                d += ((now - d) / t->elapse + 1) * t->elapse;
            if (!any || d < *due)
                *due = d;
            any = true;
        }
        return any;
    }

    void OnClockAdvanced(std::uint64_t now) override
    {
        if (!OnUiThread() || g_inTimers || Timers().empty())
            return;
        g_inTimers = true;
        // A message loop between timer messages: what was posted first.
        DrainPosted();
        std::vector<std::pair<std::uint64_t, std::uint64_t>> due;   // (due, serial)
        for (auto& t : Timers()) {
            if (t->due > now + t->elapse)
                t->due = now + t->elapse;
            if (t->due <= now) {
                due.emplace_back(t->due, t->serial);
                // A late timer fires once and keeps its phase.
                t->due += ((now - t->due) / t->elapse + 1) * t->elapse;
            }
        }
        std::sort(due.begin(), due.end());
        for (auto& [when, serial] : due)
            Fire(serial);
        PaintPending();
        g_inTimers = false;
    }
};

TestClockTimers& Listener()
{
    static TestClockTimers* listener = [] {
        auto* l = new TestClockTimers;   // registered for the whole run
        PlatformAddClockListener(l);
        return l;
    }();
    return *listener;
}

}   // namespace

void KillTimersOf(HWND hwnd)
{
    auto& timers = Timers();
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](auto& t) { return t->hwnd == hwnd; }),
                 timers.end());
}

}   // namespace wnd

using namespace wnd;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (!OnUiThread() || (hwnd && !Find(hwnd)))
        return 0;
    Listener();
    elapse = std::max<UINT>(elapse, 1);
    if (!hwnd)
        id = ++g_nextFreeId;
    Timer* t = FindTimer(hwnd, id);
    if (!t) {
        Timers().push_back(std::make_unique<Timer>());
        t = Timers().back().get();
        t->hwnd = hwnd;
        t->id = id;
    }
    t->elapse = elapse;
    t->proc = proc;
    t->serial = ++g_serial;
    t->due = PlatformClockNow() + elapse;
    t->qt.reset(new QTimer);
    t->qt->setTimerType(Qt::PreciseTimer);
    t->qt->setInterval(static_cast<int>(elapse));
    const std::uint64_t serial = t->serial;
    QObject::connect(t->qt.get(), &QTimer::timeout, [serial] {
        if (PlatformTestClockOn())
            return;   // the test clock drives timers then
        DrainPosted();
        Fire(serial);
    });
    t->qt->start();
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = Timers();
    auto it = std::find_if(timers.begin(), timers.end(), [&](auto& t) { return t->hwnd == hwnd && t->id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}
