// Win32-shaped kernel calls: thread message queues, events, mutexes, handles.
#pragma once

#include "platform/windef.h"

// Error codes set by the calls below (GetLastError).
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_CANNOT_MAKE = 82;   // lock file could not be created
constexpr DWORD ERROR_NOT_SUPPORTED = 50;

constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD STILL_ACTIVE = 259;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

struct MSG {
    void* hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};
using LPMSG = MSG*;

// Thread message queues. Every thread gets its queue on first use
// (GetMessage, PeekMessage or GetCurrentThreadId). Posting never blocks.
DWORD GetCurrentThreadId();
BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Thread messages only: hwnd must be null. A filter range of 0, 0 takes every
// message; WM_QUIT is taken whatever the range. GetMessage returns 0 when it
// retrieved WM_QUIT, -1 on a bad argument, else nonzero.
BOOL GetMessage(LPMSG msg, void* hwnd, UINT msgFilterMin, UINT msgFilterMax);
BOOL PeekMessage(LPMSG msg, void* hwnd, UINT msgFilterMin, UINT msgFilterMax, UINT removeMsg);
void PostQuitMessage(int exitCode);

// A thread that sleeps in GetMessage is signalled only by the post that finds
// its queue empty; once awake it takes what was posted meanwhile before it
// sleeps again, so a burst of posts costs one wake-up.

// For a thread that takes its work in bursts (call it on that thread): each
// time it has emptied its queue, when the last post came from the core it
// runs on, it first yields the core once, and sleeps only when nothing came
// meanwhile. A woken thread runs before a poster on its own core, so without
// this it would take one message per wake-up; after the yield the poster
// finishes its burst and the thread takes the rest without another wake-up.
// Nothing waits: the yield only lets threads that are ready run first, and a
// poster on another core does not need it.
void PlatformYieldBeforeSleeping();

// Called (on the posting thread, with the queue locked: keep it short and
// non-blocking) each time a message is posted to the calling thread's queue.
// Lets an event loop other than GetMessage wake up. Null removes the hook.
void PlatformSetQueueWakeHook(void (*hook)(void* context), void* context);

// Threads (flags must be 0; the stack size is the system's). The new
// thread's message queue exists before CreateThread returns, so messages
// may be posted to *threadId at once.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID param);
HANDLE CreateThread(void* attrs, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, DWORD* threadId);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

DWORD GetLastError();
void SetLastError(DWORD err);

void Sleep(DWORD ms);

// Events.
HANDLE CreateEvent(void* attrs, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Works on events, mutexes and thread handles (signalled when the thread ends).
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
BOOL CloseHandle(HANDLE handle);

// Named mutexes are shared between processes (one lock file per name);
// a null name gives an in-process mutex.
HANDLE CreateMutexA(void* attrs, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

inline HANDLE CreateEventA(void* attrs, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateEvent(attrs, manualReset, initialState, name);
}
inline HANDLE CreateMutex(void* attrs, BOOL initialOwner, LPCSTR name)
{
    return CreateMutexA(attrs, initialOwner, name);
}
