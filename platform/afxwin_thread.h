// CWinThread: a worker thread with a message loop and a thread-message map.
#pragma once

#include "platform/kernel.h"

class CWinThread;

using AFX_THREAD_PMSG = void (CWinThread::*)(WPARAM wParam, LPARAM lParam);

struct AFX_THREAD_MSGMAP_ENTRY {
    UINT message;        // 0 ends the table
    AFX_THREAD_PMSG pfn;
};

struct AFX_THREAD_MSGMAP {
    const AFX_THREAD_MSGMAP* (*pfnGetBaseMap)();   // null for CWinThread's own
    const AFX_THREAD_MSGMAP_ENTRY* lpEntries;
};

// The object lives on after its thread ends; the framework never deletes it.
// Start with CreateThread; stop by posting WM_QUIT and waiting on m_hThread.
class CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread: InitInstance runs on it, then Run when that returned
    // TRUE, else ExitInstance. m_hThread and m_nThreadID are set before the
    // thread runs, and messages may be posted at once. FALSE when the thread
    // cannot be made or this object's previous thread still runs. flags must
    // be 0; the stack size is the system's.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, void* attrs = nullptr);

    virtual BOOL InitInstance();      // base: FALSE (no loop)
    virtual int ExitInstance();       // base: the exit code of the quit message
    virtual int Run();                // the message loop; returns ExitInstance()
    // Sees every message before the map; TRUE swallows it. Base: FALSE.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Calls the map's handler for the message; FALSE when there is none.
    virtual BOOL DispatchThreadMessageEx(MSG* msg);

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    const MSG* GetCurrentMessage() const { return &m_msgCur; }
    operator HANDLE() const { return m_hThread; }

    // Valid from CreateThread until the object is destroyed (or the next
    // CreateThread); owners may null it to forget it. Signalled when the
    // thread has ended.
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = FALSE;   // kept for shape; the object is never deleted by the framework
    MSG m_msgCur;                 // the message being handled (the quit message in ExitInstance)

protected:
    static const AFX_THREAD_MSGMAP* GetThisThreadMessageMap();
    virtual const AFX_THREAD_MSGMAP* GetThreadMessageMap() const;

private:
    static DWORD ThreadEntry(LPVOID self);
    HANDLE m_ownedHandle = nullptr;
};

// Thread-message map, in the framework's shape:
//   class CMyThread : public CWinThread { ... DECLARE_THREAD_MESSAGE_MAP() };
//   BEGIN_THREAD_MESSAGE_MAP(CMyThread, CWinThread)
//     ON_THREAD_MESSAGE(WM_APP + 1, OnJob)      // void OnJob(WPARAM, LPARAM)
//   END_THREAD_MESSAGE_MAP()
#define DECLARE_THREAD_MESSAGE_MAP()                                      \
protected:                                                                \
    static const AFX_THREAD_MSGMAP* GetThisThreadMessageMap();            \
    const AFX_THREAD_MSGMAP* GetThreadMessageMap() const override;

#define BEGIN_THREAD_MESSAGE_MAP(theClass, baseClass)                     \
    const AFX_THREAD_MSGMAP* theClass::GetThreadMessageMap() const        \
    {                                                                     \
        return GetThisThreadMessageMap();                                 \
    }                                                                     \
    const AFX_THREAD_MSGMAP* theClass::GetThisThreadMessageMap()          \
    {                                                                     \
        using ThisClass = theClass;                                       \
        using TheBaseClass = baseClass;                                   \
        static const AFX_THREAD_MSGMAP_ENTRY entries[] = {

#define ON_THREAD_MESSAGE(message, memberFxn) \
    {(message), static_cast<AFX_THREAD_PMSG>(&ThisClass::memberFxn)},

#define END_THREAD_MESSAGE_MAP()                                          \
            {0, nullptr}};                                                \
        static const AFX_THREAD_MSGMAP map = {                            \
            &TheBaseClass::GetThisThreadMessageMap, entries};             \
        return &map;                                                      \
    }
