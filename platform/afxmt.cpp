/*
 * Wraps kernel handles as lockable objects: the derived constructors fill the handle, the base
 * waits on it and closes it, and CSingleLock pairs one acquire with one release.
 */
#include "platform/afxmt.h"

CSyncObject::CSyncObject(LPCSTR) {}

CSyncObject::~CSyncObject()
{
    if (m_hObject)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout)
{
    const DWORD r = WaitForSingleObject(m_hObject, timeout);
    // An abandoned mutex still passes to the waiter, so it counts as acquired.
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

CMutex::CMutex(BOOL initiallyOwn, LPCSTR name, void* attrs) : CSyncObject(name)
{
    m_hObject = CreateMutexA(attrs, initiallyOwn, name);
}

BOOL CMutex::Unlock()
{
    return ReleaseMutex(m_hObject);
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCSTR name, void* attrs) : CSyncObject(name)
{
    // CreateEvent takes manual reset before the initial state, the reverse of this constructor.
    m_hObject = CreateEvent(attrs, manualReset, initiallyOwn, name);
}

BOOL CEvent::SetEvent()
{
    return ::SetEvent(m_hObject);
}

BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_pObject(object)
{
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD timeout)
{
    if (!m_bAcquired && m_pObject)
        m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // A failed release keeps the flag set, so the destructor tries again.
    if (m_bAcquired && m_pObject)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}
