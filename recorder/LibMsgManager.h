// The list worker: the thread that decodes completed bulk dumps and takes the
// list entries they carry. The project and song list fetching builds on it.
#pragma once

#include <atomic>

#include "foundation/LThread.h"
#include "platform/windef.h"
#include "recorder/RcdrListInfo.h"

class CLibMsgParserHelm;

// Thread messages of the list worker.
constexpr UINT WM_LIBMSG_NEW_PRJLIST = WM_APP + 0;
constexpr UINT WM_LIBMSG_NEW_SONGLIST = WM_APP + 1;
constexpr UINT WM_LIBMSG_RUN_TASK = WM_APP + 2;         // lParam: a completed dump; run, then deleted
constexpr UINT WM_LIBMSG_REFRESH_PRJ_ENTRY = WM_APP + 3;
constexpr UINT WM_LIBMSG_REFRESH_ENTRIES = WM_APP + 4;

class CLibMsgManager : public LThread {
public:
    // Request flags, in the order the periodical posts them.
    enum { FLAG_NEW_PRJLIST, FLAG_REFRESH_PRJ_ENTRY, FLAG_NEW_SONGLIST, FLAG_REFRESH_ENTRIES, FLAG_COUNT };

    CLibMsgManager() = default;
    ~CLibMsgManager() override;

    // Hands a completed dump to the worker thread, which runs it (while its connection is the current one)
    // and deletes it. Any thread (the MIDI-in
    // thread). Without a running worker the dump is deleted at once.
    void PostRunTask(CLibMsgParserHelm* parser);

    // An entry decoded from a single-entry dump (list worker thread). With no fetch under way the
    // entry goes to the main window as a heap copy (WM_MAINFRM_PRJ_ENTRY / WM_MAINFRM_SONG_ENTRY).
    void SetPrjEntry(const _project_info& record, LONG index);
    void SetSongEntry(const _song_info& record, LONG index);

    void SetFlag(int flag) { m_flags[flag].store(1, std::memory_order_relaxed); }
    bool IsFlagSet(int flag) const { return m_flags[flag].load(std::memory_order_relaxed) != 0; }
    // Reads and clears (the periodical).
    bool TakeFlag(int flag) { return m_flags[flag].exchange(0, std::memory_order_relaxed) != 0; }
    void SetRefreshPrjEntry() { SetFlag(FLAG_REFRESH_PRJ_ENTRY); }
    void SetRefreshEntries() { SetFlag(FLAG_REFRESH_ENTRIES); }

    // Dumps run so far (read from any thread).
    unsigned GetTasksRun() const { return m_tasksRun.load(std::memory_order_acquire); }

protected:
    void OnRunTask(WPARAM wParam, LPARAM lParam);
    // Dumps still queued when the thread ends are deleted unrun.
    void OnExitThread() override;

private:
    std::atomic<BYTE> m_flags[FLAG_COUNT] = {};
    std::atomic<unsigned> m_tasksRun{0};

    DECLARE_THREAD_MESSAGE_MAP()
};

CLibMsgManager& GetLibMsgManager();
