// Exclusive locks: inside the process, or by name across processes.
#pragma once

#include "foundation/LVariString.h"
#include "platform/afxmt.h"

class LExclusiveLock {
public:
    virtual ~LExclusiveLock() = default;
    // Waits until held.
    virtual bool Lock() = 0;
    // Takes the lock only when it is free.
    virtual bool TryLock() = 0;
    virtual void Unlock() = 0;
};

// An unnamed in-process mutex (recursive for its holder).
class LMutexThread : public LExclusiveLock {
public:
    LMutexThread() = default;
    LMutexThread(const LMutexThread&) = delete;
    LMutexThread& operator=(const LMutexThread&) = delete;

    bool Lock() override;
    bool TryLock() override;
    void Unlock() override;

private:
    CMutex m_mutex;
};

// A named system mutex whose existence is the lock: whoever creates the name
// holds it. Works across processes; one object is used by one thread.
// When the system cannot make the mutex at all (no lock file can be created),
// the lock cannot be enforced: Lock and TryLock answer true and hold nothing.
class LMutexGlobal : public LExclusiveLock, public LVariString {
public:
    explicit LMutexGlobal(LPCSTR name) : LVariString(name) {}
    LMutexGlobal(const LMutexGlobal&) = delete;
    LMutexGlobal& operator=(const LMutexGlobal&) = delete;
    ~LMutexGlobal() override;

    bool Lock() override;
    bool TryLock() override;
    void Unlock() override;

    // True while this object holds the name.
    bool IsHeld() const { return m_handle != nullptr; }

    // Pause between two tries of a blocking Lock.
    static constexpr DWORD kRetryPauseMs = 5;

private:
    enum class Attempt { Held, Taken, Unenforceable };
    Attempt TryCreate();

    HANDLE m_handle = nullptr;
};

// A lock chosen by its name: named (across processes) when the name is not
// empty, in-process when it is. The lock object is made on first use.
class LMutex : public LExclusiveLock, public LVariString {
public:
    explicit LMutex(LPCSTR name = nullptr) : LVariString(name) {}
    LMutex(const LMutex&) = delete;
    LMutex& operator=(const LMutex&) = delete;
    ~LMutex() override;

    bool Lock() override;
    bool TryLock() override;
    void Unlock() override;

    // Drops the current lock (releasing it), takes the new name and tries it.
    bool RenameAndTryLock(LPCSTR name);

    LExclusiveLock* GetLock() const { return m_lock; }

protected:
    LExclusiveLock* CreateLock();

private:
    void DeleteLock();

    LExclusiveLock* m_lock = nullptr;
};
