// The list worker: the thread that fetches the project and song lists entry by
// entry and decodes the completed bulk dumps. It watches the list counters and
// the project-control results on the UI thread, turns them into request flags,
// and its 100 ms periodical hands the flags to the thread as messages.
#pragma once

#include <atomic>

#include "foundation/LPeriodical.h"
#include "foundation/LThread.h"
#include "platform/windef.h"
#include "recorder/GenListManager.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrListInfo.h"

class CLibMsgParserHelm;

// Thread messages of the list worker.
constexpr UINT WM_LIBMSG_NEW_PRJLIST = WM_APP + 0;
constexpr UINT WM_LIBMSG_NEW_SONGLIST = WM_APP + 1;
constexpr UINT WM_LIBMSG_RUN_TASK = WM_APP + 2;         // lParam: a completed dump; run, then deleted
constexpr UINT WM_LIBMSG_REFRESH_PRJ_ENTRY = WM_APP + 3;
constexpr UINT WM_LIBMSG_REFRESH_ENTRIES = WM_APP + 4;

constexpr double LIBMSG_PERIOD_MS = 100.0;

class CLibMsgManager : public LThread, public LPrmListener, public LHMIPeriodical, public CPrjCtrlResListener {
public:
    // Request flags, in the order the periodical posts them.
    enum { FLAG_NEW_PRJLIST, FLAG_REFRESH_PRJ_ENTRY, FLAG_NEW_SONGLIST, FLAG_REFRESH_ENTRIES, FLAG_COUNT };

    CLibMsgManager();
    ~CLibMsgManager() override;

    // From the application's start-up (UI thread): binds the counter listeners, starts the thread, arms
    // the periodical and takes the head of the result listeners.
    bool Start();

    // Hands a completed dump to the worker thread, which runs it (while its connection is the current one)
    // and deletes it. Any thread (the MIDI-in thread). Without a running worker the dump is deleted at once.
    void PostRunTask(CLibMsgParserHelm* parser);

    // An entry decoded from a single-entry dump (list worker thread): into the list being fetched, or,
    // with no fetch under way, to the shown list through the main window.
    void SetPrjEntry(const _project_info& record, LONG index);
    void SetSongEntry(const _song_info& record, LONG index);

    // Any thread.
    void SetFlag(int flag) { m_flags[flag].store(1, std::memory_order_relaxed); }
    bool IsFlagSet(int flag) const { return m_flags[flag].load(std::memory_order_relaxed) != 0; }
    // Reads and clears (the periodical).
    bool TakeFlag(int flag) { return m_flags[flag].exchange(0, std::memory_order_relaxed) != 0; }
    void SetRefreshPrjEntry() { SetFlag(FLAG_REFRESH_PRJ_ENTRY); }
    void SetRefreshEntries() { SetFlag(FLAG_REFRESH_ENTRIES); }

    // UI thread: a counter changed (the deferred notification).
    void OnChildChanged(LPrmListener* child) override;
    // UI thread: takes the results of the commands that change a list.
    bool OnPrjCtrlResult(int command, int kind, int value) override;
    // UI thread, every 100 ms: each set flag becomes its thread message.
    void OnPeriodical() override;

    // Dumps run so far (read from any thread).
    unsigned GetTasksRun() const { return m_tasksRun.load(std::memory_order_acquire); }

protected:
    // Thread messages (list worker thread).
    void OnNewPrjList(WPARAM wParam, LPARAM lParam);
    void OnNewSongList(WPARAM wParam, LPARAM lParam);
    void OnRunTask(WPARAM wParam, LPARAM lParam);
    void OnRefreshPrjEntry(WPARAM wParam, LPARAM lParam);
    void OnRefreshEntries(WPARAM wParam, LPARAM lParam);

    // Dumps come in bursts (the connect sequence): the worker lets the
    // MIDI-in thread finish one before it sleeps.
    BOOL OnInitThread() override;
    void PrepareStop() override;
    // Dumps still queued when the thread ends are deleted unrun, a list being fetched is dropped.
    void OnExitThread() override;

private:
    void RefreshPrjEntry();
    void RefreshSongEntry();

    std::atomic<BYTE> m_flags[FLAG_COUNT] = {};
    std::atomic<unsigned> m_tasksRun{0};

    // The lists being fetched and the index asked for next (list worker thread only).
    CProjectList* m_prjBuilding = nullptr;
    LONG m_prjNext = 0;
    CSongList* m_songBuilding = nullptr;
    LONG m_songNext = 0;

    CPrmListener m_prjCount{this};
    CPrmListener m_prjCurrent{this};
    CPrmListener m_songCount{this};
    CPrmListener m_songCurrent{this};

    DECLARE_THREAD_MESSAGE_MAP()
};

CLibMsgManager& GetLibMsgManager();
