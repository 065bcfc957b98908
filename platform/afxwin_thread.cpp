/*
 * Runs an object's virtual functions on a thread of its own and routes the messages posted to that
 * thread. CreateThread publishes the handle and id before ThreadEntry starts; ThreadEntry calls
 * InitInstance, and Run then pulls messages into m_msgCur, offers each to PreTranslateMessage and
 * otherwise searches the message maps from the derived class down to the base. A started thread's
 * handle stays open until the next CreateThread or the destructor closes it.
 */
#include "platform/afxwin_thread.h"

#include "platform/kernel_internal.h"

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    // Nothing here waits for the thread, which uses the object until Run or ExitInstance returns,
    // so the owner must wait for its end first.
    if (m_ownedHandle)
        CloseHandle(m_ownedHandle);
}

const AFX_THREAD_MSGMAP* CWinThread::GetThisThreadMessageMap()
{
    static const AFX_THREAD_MSGMAP_ENTRY entries[] = {{0, nullptr}};
    static const AFX_THREAD_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_THREAD_MSGMAP* CWinThread::GetThreadMessageMap() const
{
    return GetThisThreadMessageMap();
}

BOOL CWinThread::CreateThread(DWORD flags, UINT, void*)
{
    if (flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (m_ownedHandle) {   // a previous run's handle
        if (WaitForSingleObject(m_ownedHandle, 0) == WAIT_TIMEOUT) {
            SetLastError(ERROR_INVALID_PARAMETER);   // one thread per object at a time
            return FALSE;
        }
        CloseHandle(m_ownedHandle);
        m_ownedHandle = nullptr;
    }
    // The base ExitInstance returns m_msgCur.wParam; without the reset, a run whose InitInstance
    // returns FALSE would report the previous run's value.
    m_msgCur = MSG{};
    // The fields are set before the thread runs, so the thread (and anything
    // it starts, like a timer posting to it) may read them at once.
    auto publish = [](void* self, HANDLE handle, DWORD id) {
        auto* t = static_cast<CWinThread*>(self);
        t->m_ownedHandle = handle;
        t->m_hThread = handle;
        t->m_nThreadID = id;
    };
    if (ostrel_platform::StartThread(&CWinThread::ThreadEntry, this, publish, this, nullptr))
        return TRUE;
    m_ownedHandle = nullptr;   // StartThread closed it
    m_hThread = nullptr;
    m_nThreadID = 0;
    return FALSE;
}

DWORD CWinThread::ThreadEntry(LPVOID self)
{
    auto* t = static_cast<CWinThread*>(self);
    const int code = t->InitInstance() ? t->Run() : t->ExitInstance();
    return static_cast<DWORD>(code);   // t is not touched after this: its owner may delete it
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

int CWinThread::Run()
{
    for (;;) {
        const BOOL got = ::GetMessage(&m_msgCur, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error; both end the loop, since going on after an error would
        // dispatch a stale message.
        if (got == 0 || got == -1)
            break;
        if (!PreTranslateMessage(&m_msgCur))
            DispatchThreadMessageEx(&m_msgCur);
    }
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* msg)
{
    for (const AFX_THREAD_MSGMAP* map = GetThreadMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // The entry with a null pfn ends the table; its message number is not tested.
        for (const AFX_THREAD_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->message == msg->message) {
                (this->*(e->pfn))(msg->wParam, msg->lParam);
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}
