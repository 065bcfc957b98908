// Handles, events, in-process mutexes, thread message queues and threads.
#include "platform/kernel.h"

#include "platform/kernel_internal.h"
#include "platform/mmtimer.h"
#include "platform/ring.h"

#include <pthread.h>
#include <sched.h>

#include <new>
#include <unordered_map>

namespace ostrel_platform {
namespace {

// Gives Win32-style handles, waits and per-thread message queues on top of standard C++ threads
// and pthreads. A handle is a number that a global table maps to a shared object, so waits and
// operations look the object up, hold a reference and then work without the table lock. Queues
// live in a second global registry under their thread id: posting finds the queue there, appends
// under the queue's own lock and wakes the owner only if it sleeps. A started thread has its queue
// before it runs; other threads get one on first use. When a thread ends, its queue leaves the
// registry first and is then closed.
thread_local DWORD t_lastError = 0;

// ---- handle table ---------------------------------------------------------
// Built on first use and never destroyed, so handles work in static
// constructors and destructors.
struct HandleTable {
    std::mutex m;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KObject>> map;
    // Handle values go up in steps of 4 (0x10000, 0x10004, ...) and are not handed out again after
    // closing, so a stale handle fails the lookup instead of reaching a newer object.
    std::uintptr_t next = 0x10000;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

// ---- events -----------------------------------------------------------------
class EventObject : public KObject {
public:
    EventObject(bool manual, bool signaled) : signaled_(signaled), manual_(manual) {}

    DWORD Wait(DWORD ms) override
    {
        std::unique_lock<std::mutex> lock(m_);
        if (!WaitUntil(lock, cv_, ms, [this] { return signaled_; }))
            return WAIT_TIMEOUT;
        // An auto-reset event is used up by the one waiter that gets through. Setting it twice
        // before a wait still lets only one waiter pass, since the state is a flag and not a
        // count.
        if (!manual_)
            signaled_ = false;
        return WAIT_OBJECT_0;
    }

    void Set()
    {
        // Notify under the lock: a woken waiter cannot return (and close the
        // handle) before this is done, and the object outlives the call anyway.
        std::lock_guard<std::mutex> lock(m_);
        signaled_ = true;
        if (manual_)
            cv_.notify_all();
        else
            cv_.notify_one();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_);
        signaled_ = false;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool signaled_;
    const bool manual_;
};

// ---- thread message queues --------------------------------------------------
struct Queue {
    // Apart from the constant id, the fields are guarded by m. The registry's reference keeps the
    // queue alive for its owner; posters take a reference of their own.
    explicit Queue(DWORD queueId) : id(queueId) {}
    const DWORD id;
    std::mutex m;
    std::condition_variable cv;
    Ring<MSG> msgs;
    // Set once by CloseQueue. It catches a poster that found the queue in the registry just before
    // it was removed.
    bool closed = false;
    bool quit = false;   // PostQuitMessage: WM_QUIT once the queue is empty
    int quitCode = 0;
    // The owner waits in GetMessage with nothing it can take. Only then does
    // a post signal: a thread that is awake takes everything queued before it
    // sleeps again, so a burst costs one wake-up.
    bool sleeping = false;
    bool yieldFirst = false;   // PlatformYieldBeforeSleeping
    // -1 until the first post, which matches no real core, so GetMessage does not yield before
    // anyone has posted.
    int posterCpu = -1;        // the core the last post came from
    unsigned long long sleeps = 0;
    unsigned long long signals = 0;
    // Called on the posting thread with m held, so the hook must not post to, read or reconfigure
    // this same queue: the mutex is not recursive and the call would deadlock.
    void (*wake)(void*) = nullptr;
    void* wakeContext = nullptr;
};

void OnForeignThreadExit(void* queue);

struct Registry {
    // The key's destructor runs at thread exit for threads that stored a queue pointer in it,
    // which is how threads started elsewhere get their queue closed.
    Registry() { pthread_key_create(&key, &OnForeignThreadExit); }
    std::mutex m;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
    DWORD nextId = 0x1000;   // ids are never 0 and never reused
    pthread_key_t key{};
};

Registry& Queues()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Trivially destructible, so it stays usable while the main thread runs
// static destructors.
thread_local Queue* t_queue = nullptr;

std::shared_ptr<Queue> NewQueue()
{
    Registry& r = Queues();
    std::lock_guard<std::mutex> lock(r.m);
    const DWORD id = r.nextId++;
    // After id 0xFFFFFFFF the counter wraps to 0, which is skipped because 0 is not a valid thread
    // id.
    if (r.nextId == 0)
        r.nextId = 1;
    auto q = std::make_shared<Queue>(id);
    r.queues.emplace(id, q);
    return q;
}

// Works in two steps so that the registry lock and the queue lock are not held together. An id
// that is already gone is ignored.
void CloseQueue(DWORD id)
{
    std::shared_ptr<Queue> q;
    {
        Registry& r = Queues();
        std::lock_guard<std::mutex> lock(r.m);
        auto it = r.queues.find(id);
        if (it == r.queues.end())
            return;
        // The local reference keeps the queue alive after the erase. It is declared before the
        // lock below, so the mutex is unlocked before the queue can be freed.
        q = std::move(it->second);
        r.queues.erase(it);
    }
    std::lock_guard<std::mutex> lock(q->m);
    q->closed = true;
    q->msgs.clear();
    // Once this is done under the lock, the hook is not called again and its context may go away.
    q->wake = nullptr;
}

// A thread we did not create, which used its queue, has ended.
void OnForeignThreadExit(void* queue)
{
    // Cleared first, so that later thread-exit code asking for a queue makes a new one instead of
    // using the freed one.
    t_queue = nullptr;
    CloseQueue(static_cast<Queue*>(queue)->id);
}

Queue* CurrentQueue()
{
    if (!t_queue) {
        auto q = NewQueue();
        t_queue = q.get();   // the registry keeps it until the thread ends
        // Arms the exit callback. Threads run by RunThread set t_queue beforehand, so they do not
        // come here for their first queue and are closed by RunThread instead.
        pthread_setspecific(Queues().key, q.get());
    }
    return t_queue;
}

bool Matches(UINT message, UINT min, UINT max)
{
    // A range of 0 to 0 means no filter, while 0 to 5 is a real range. WM_QUIT passes whatever the
    // range, so a filtered loop can still be ended.
    return (min == 0 && max == 0) || message == WM_QUIT || (message >= min && message <= max);
}

// The caller must hold q->m. Takes the oldest match and leaves earlier messages that do not match
// in their place and order.
bool TakeLocked(Queue* q, MSG* msg, UINT min, UINT max, bool remove)
{
    for (size_t i = 0; i < q->msgs.size(); ++i) {
        if (Matches(q->msgs.at(i).message, min, max)) {
            *msg = q->msgs.at(i);
            if (remove)
                q->msgs.erase(i);
            return true;
        }
    }
    // Reached when no queued message matches. With a filter, the quit can therefore be delivered
    // while messages outside the range are still queued.
    if (q->quit) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(q->quitCode);
        msg->time = timeGetTime();
        // Delivered once: after removal, the next GetMessage blocks again unless something new
        // arrives.
        if (remove)
            q->quit = false;
        return true;
    }
    return false;
}

// True when the owner sleeps and must be signalled (after the lock is let
// go: woken under it, on a busy core it would only block on the lock).
[[nodiscard]] bool WakeLocked(Queue* q)
{
    // Another event loop takes what it wants itself: told of every post.
    if (q->wake)
        q->wake(q->wakeContext);
    if (!q->sleeping)
        return false;
    // Cleared by the poster, not by the woken thread, so three quick posts to a sleeping owner
    // give one signal: the second and third already find it false.
    q->sleeping = false;
    ++q->signals;
    return true;
}

// ---- threads ----------------------------------------------------------------
class ThreadObject : public KObject {
public:
    DWORD Wait(DWORD ms) override
    {
        std::unique_lock<std::mutex> lock(m_);
        return WaitUntil(lock, cv_, ms, [this] { return done_; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    void Finish(DWORD code)
    {
        std::lock_guard<std::mutex> lock(m_);
        // Does not go back to false, so every wait after the end succeeds at once, however many
        // waiters there are.
        done_ = true;
        code_ = code;
        cv_.notify_all();
    }

    DWORD Code()
    {
        std::lock_guard<std::mutex> lock(m_);
        // A running thread reports STILL_ACTIVE, so a thread that returns that same value cannot
        // be told from a running one by its code alone.
        return done_ ? code_ : STILL_ACTIVE;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    DWORD code_ = STILL_ACTIVE;
};

// op(object) on the handle's object of type T; without one, ERROR_INVALID_HANDLE and FALSE.
template <class T, class Op>
BOOL WithObject(HANDLE handle, Op op)
{
    auto object = FindHandleAs<T>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return op(*object);
}

void RunThread(const std::shared_ptr<Queue>& q, const std::shared_ptr<ThreadObject>& thread,
               LPTHREAD_START_ROUTINE start, LPVOID param)
{
    // Set before start runs, so the thread uses the queue whose id its creator was already given.
    t_queue = q.get();
    const DWORD code = start(param);
    // The queue goes before the handle is signalled: once a waiter on the
    // handle wakes, posting to the thread fails.
    t_queue = nullptr;
    CloseQueue(q->id);
    thread->Finish(code);
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KObject> object)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.m);
    const std::uintptr_t value = t.next;
    // Advanced before the insert: if that throws for lack of memory, the value is merely skipped.
    t.next += 4;
    t.map.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// Returns a shared reference, so the object survives another thread closing the handle while this
// caller still uses or waits on it.
std::shared_ptr<KObject> FindHandle(HANDLE handle)
{
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.m);
    auto it = t.map.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.map.end() ? nullptr : it->second;
}

MutexObject::MutexObject(bool initiallyOwned)
{
    if (initiallyOwned) {
        owner_ = std::this_thread::get_id();
        count_ = 1;
    }
}

DWORD MutexObject::Wait(DWORD ms)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_);
    // The owner may wait again without blocking; each successful wait needs its own Release. Two
    // waits take count_ to 2, and only the second Release frees the mutex.
    if (count_ > 0 && owner_ == self) {
        ++count_;
        return WAIT_OBJECT_0;
    }
    if (!WaitUntil(lock, cv_, ms, [this] { return count_ == 0; }))
        return WAIT_TIMEOUT;
    owner_ = self;
    count_ = 1;
    return WAIT_OBJECT_0;
}

BOOL MutexObject::Release()
{
    std::lock_guard<std::mutex> lock(m_);
    // Only the owning thread may release, and a mutex that nobody holds cannot be released either.
    if (count_ == 0 || owner_ != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--count_ == 0) {
        owner_ = std::thread::id();
        cv_.notify_one();
    }
    return TRUE;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE start, LPVOID param, void (*beforeStart)(void*, HANDLE, DWORD),
                   void* context, DWORD* threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Queue> q;
    std::shared_ptr<ThreadObject> thread;
    HANDLE handle = nullptr;
    try {
        // Made here and not in the new thread, so the caller can post to the id as soon as this
        // returns, even if the thread has not run yet.
        q = NewQueue();
        thread = std::make_shared<ThreadObject>();
        handle = AddHandle(thread);
        if (threadId)
            *threadId = q->id;
        if (beforeStart)
            beforeStart(context, handle, q->id);
        // The lambda holds its own references to the queue and the thread object, so closing the
        // handle early neither stops the thread nor frees what it uses.
        std::thread([q, thread, start, param] { RunThread(q, thread, start, param); }).detach();
    } catch (...) {
        // Undoes just the steps that were completed. This also covers a failed thread creation
        // after beforeStart, whose handle and id are then no longer valid.
        if (q)
            CloseQueue(q->id);
        if (handle)
            CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return handle;
}

}  // namespace ostrel_platform

using namespace ostrel_platform;

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD err)
{
    t_lastError = err;
}

void Sleep(DWORD ms)
{
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    if (ms == INFINITE) {
        // An infinite sleep must not return, so the long sleep is repeated.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<KObject> object;
    {
        HandleTable& t = Handles();
        std::lock_guard<std::mutex> lock(t.m);
        auto it = t.map.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.map.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        t.map.erase(it);
    }
    object.reset();   // outside the table lock: may close a lock file
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms)
{
    auto object = FindHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // Waits without the table lock, so other threads can use and close handles meanwhile.
    return object->Wait(ms);
}

// Names are accepted but events are per process.
HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, LPCSTR)
{
    try {
        return AddHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL SetEvent(HANDLE event)
{
    return WithObject<EventObject>(event, [](EventObject& e) {
        e.Set();
        return TRUE;
    });
}

BOOL ResetEvent(HANDLE event)
{
    return WithObject<EventObject>(event, [](EventObject& e) {
        e.Reset();
        return TRUE;
    });
}

HANDLE CreateMutexA(void*, BOOL initialOwner, LPCSTR name)
{
    if (name && *name)
        return CreateNamedMutex(initialOwner, name);
    try {
        HANDLE h = AddHandle(std::make_shared<MutexObject>(initialOwner != FALSE));
        // Callers of CreateMutex commonly test the last error for an already existing mutex, so a
        // leftover value from an earlier call must be cleared on success.
        SetLastError(ERROR_SUCCESS);
        return h;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL ReleaseMutex(HANDLE mutex)
{
    return WithObject<MutexObject>(mutex, [](MutexObject& m) { return m.Release(); });
}

DWORD GetCurrentThreadId()
{
    // Creates the queue if the thread has none, so an id obtained here can be posted to at once.
    return CurrentQueue()->id;
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Queue> q;
    {
        Registry& r = Queues();
        std::lock_guard<std::mutex> lock(r.m);
        auto it = r.queues.find(idThread);
        if (it != r.queues.end())
            q = it->second;
    }
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    MSG msg;
    msg.message = Msg;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    std::unique_lock<std::mutex> lock(q->m);
    // The owner may have ended between the lookup above and taking this lock.
    if (q->closed) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    try {
        q->msgs.push_back(msg);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    q->posterCpu = sched_getcpu();
    const bool signal = WakeLocked(q.get());
    lock.unlock();
    if (signal)
        q->cv.notify_one();   // q is ours until we return
    return TRUE;
}

// Returns -1 for bad arguments, which a plain while (GetMessage(...)) loop takes as true; callers
// must test for greater than 0.
BOOL GetMessage(LPMSG msg, void* hwnd, UINT msgFilterMin, UINT msgFilterMax)
{
    if (!msg || hwnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    Queue* q = CurrentQueue();
    std::unique_lock<std::mutex> lock(q->m);
    bool yielded = false;
    bool slept = false;
    while (!TakeLocked(q, msg, msgFilterMin, msgFilterMax, true)) {
        // Only a poster on this core can be waiting for it; any other core's
        // next post wakes this thread at once.
        if (q->yieldFirst && !yielded && q->posterCpu == sched_getcpu()) {
            // At most one yield per call, after which the queue is checked again, so an idle
            // thread goes on to sleep instead of spinning.
            yielded = true;
            lock.unlock();
            sched_yield();
            lock.lock();
            continue;
        }
        // Set under the lock, which the wait lets go of atomically, so a post cannot slip in
        // between the empty check and the sleep without signalling.
        q->sleeping = true;
        if (!slept) {   // a spurious return from the wait is the same sleep
            slept = true;
            ++q->sleeps;
        }
        q->cv.wait(lock);
        // Needed when the wait returns without a post, since then no poster has cleared the flag.
        q->sleeping = false;
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, void* hwnd, UINT msgFilterMin, UINT msgFilterMax, UINT removeMsg)
{
    if (!msg || hwnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Queue* q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->m);
    // Does not block. Without PM_REMOVE the message, or a pending quit, stays and is found again
    // by the next call.
    return TakeLocked(q, msg, msgFilterMin, msgFilterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode)
{
    Queue* q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->m);
    q->quit = true;
    // A second call before the quit is taken replaces the exit code.
    q->quitCode = exitCode;
    if (WakeLocked(q))
        q->cv.notify_one();
}

namespace ostrel_platform {

bool QueueStateOf(DWORD threadId, QueueState* state)
{
    std::shared_ptr<Queue> q;
    {
        Registry& r = Queues();
        std::lock_guard<std::mutex> lock(r.m);
        auto it = r.queues.find(threadId);
        if (it == r.queues.end())
            return false;
        q = it->second;
    }
    // The four values are read under one lock, so they belong to the same moment.
    std::lock_guard<std::mutex> lock(q->m);
    state->queued = q->msgs.size();
    state->sleeping = q->sleeping;
    state->sleeps = q->sleeps;
    state->signals = q->signals;
    return true;
}

}  // namespace ostrel_platform

void PlatformYieldBeforeSleeping()
{
    Queue* q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->m);
    q->yieldFirst = true;
}

void PlatformSetQueueWakeHook(void (*hook)(void* context), void* context)
{
    Queue* q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->m);
    // Changed under the lock that hook calls run under, so once this returns the previous hook is
    // no longer running and its context can be freed.
    q->wake = hook;
    q->wakeContext = hook ? context : nullptr;
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    DWORD* threadId)
{
    // Creation flags, such as starting suspended, are refused rather than ignored; the security
    // and stack size arguments are ignored.
    if (flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread(start, param, nullptr, nullptr, threadId);
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    auto t = FindHandleAs<ThreadObject>(thread);
    if (!t || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = t->Code();
    return TRUE;
}
