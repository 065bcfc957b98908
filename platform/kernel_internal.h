// Inside the platform layer only: kernel objects behind HANDLEs.
#pragma once

#include "platform/kernel.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ostrel_platform {

// Every HANDLE names one of these in a table; the table and any call working
// on the object share ownership, so closing a handle while another thread is
// inside SetEvent or a wait on it is harmless. Handle values are never reused.
class KObject {
public:
    virtual ~KObject() = default;
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (error set).
    virtual DWORD Wait(DWORD ms) = 0;
};

HANDLE AddHandle(std::shared_ptr<KObject> object);
std::shared_ptr<KObject> FindHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> FindHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

// Waits on cv until pred holds or ms (INFINITE: never) have passed; the
// result of pred.
template <class Pred>
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD ms, Pred pred)
{
    if (ms == INFINITE) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
}

// In-process mutex, recursive for its owner.
class MutexObject : public KObject {
public:
    explicit MutexObject(bool initiallyOwned);
    DWORD Wait(DWORD ms) override;
    BOOL Release();

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::thread::id owner_;
    unsigned count_ = 0;
};

HANDLE CreateNamedMutex(BOOL initialOwner, const char* name);

// CreateThread with a hook run on the creating thread once the handle and id
// exist but before the new thread starts.
HANDLE StartThread(LPTHREAD_START_ROUTINE start, LPVOID param, void (*beforeStart)(void* context, HANDLE, DWORD),
                   void* context, DWORD* threadId);

// What a thread's message queue holds and how often its owner slept and
// was signalled (for tests). False when the thread has no queue.
struct QueueState {
    size_t queued = 0;
    bool sleeping = false;          // waiting in GetMessage
    unsigned long long sleeps = 0;  // times it began to wait
    unsigned long long signals = 0; // posts that woke it
};
bool QueueStateOf(DWORD threadId, QueueState* state);

}  // namespace ostrel_platform

namespace ostrel_platform {
// The lock file's name for a mutex name (exposed for tests).
std::string LockFileNameFor(const std::string& name);
// The shared temporary folder that holds the per-user lock folder when
// there is no runtime folder ("/tmp"; an empty base restores it). For tests.
void SetSharedTempFolderForTests(const std::string& base);
}  // namespace ostrel_platform
