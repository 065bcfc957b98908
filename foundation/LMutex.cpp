/*
 * Offers one lock interface over two kinds: a mutex for the threads of this process, and a
 * system-wide name whose creation is the lock. LMutex picks the kind from its own name on first
 * use, keeps it in m_lock and forwards calls to it.
 */
#include "foundation/LMutex.h"

bool LMutexThread::Lock()
{
    return m_mutex.Lock(INFINITE) != FALSE;
}

bool LMutexThread::TryLock()
{
    return m_mutex.Lock(0) != FALSE;
}

void LMutexThread::Unlock()
{
    m_mutex.Unlock();
}

// ---------------------------------------------------------------------------

LMutexGlobal::~LMutexGlobal()
{
    Unlock();
}

LMutexGlobal::Attempt LMutexGlobal::TryCreate()
{
    HANDLE h = CreateMutexA(nullptr, TRUE, GetText());
    if (!h)
        return Attempt::Unenforceable;
    // Close this handle at once: while open, it would keep the name in existence after the holder
    // lets go.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return Attempt::Taken;
    }
    m_handle = h;
    return Attempt::Held;
}

bool LMutexGlobal::Lock()
{
    // Locks of a held name do not nest; a single Unlock frees it.
    if (m_handle)
        return true;
    // Nobody waits on the mutex itself: try again until the name is free.
    while (TryCreate() == Attempt::Taken)
        Sleep(kRetryPauseMs);
    return true;
}

bool LMutexGlobal::TryLock()
{
    if (m_handle)
        return true;
    return TryCreate() != Attempt::Taken;
}

void LMutexGlobal::Unlock()
{
    if (!m_handle)
        return;
    ReleaseMutex(m_handle);
    CloseHandle(m_handle);
    m_handle = nullptr;
}

// ---------------------------------------------------------------------------

LMutex::~LMutex()
{
    DeleteLock();
}

LExclusiveLock* LMutex::CreateLock()
{
    if (!m_lock) {
        if (IsEmpty())
            m_lock = new LMutexThread;
        else
            m_lock = new LMutexGlobal(GetText());
    }
    return m_lock;
}

void LMutex::DeleteLock()
{
    delete m_lock;
    m_lock = nullptr;
}

bool LMutex::Lock()
{
    return CreateLock()->Lock();
}

bool LMutex::TryLock()
{
    return CreateLock()->TryLock();
}

void LMutex::Unlock()
{
    if (m_lock)
        m_lock->Unlock();
}

bool LMutex::RenameAndTryLock(LPCSTR name)
{
    // CreateLock returns an existing lock unchanged, so the old one must go before the new name
    // can choose the kind.
    DeleteLock();
    Assign(name);
    return CreateLock()->TryLock();
}
