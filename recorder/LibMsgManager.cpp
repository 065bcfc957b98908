#include "recorder/LibMsgManager.h"

#include "recorder/LibMsgParser.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrConnGeneration.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrSingletons.h"

BEGIN_THREAD_MESSAGE_MAP(CLibMsgManager, LThread)
    ON_THREAD_MESSAGE(WM_LIBMSG_NEW_PRJLIST, OnNewPrjList)
    ON_THREAD_MESSAGE(WM_LIBMSG_NEW_SONGLIST, OnNewSongList)
    ON_THREAD_MESSAGE(WM_LIBMSG_RUN_TASK, OnRunTask)
    ON_THREAD_MESSAGE(WM_LIBMSG_REFRESH_PRJ_ENTRY, OnRefreshPrjEntry)
    ON_THREAD_MESSAGE(WM_LIBMSG_REFRESH_ENTRIES, OnRefreshEntries)
END_THREAD_MESSAGE_MAP()

namespace {

// A counter as the list worker reads it: never below 0, never more entries than can be fetched.
LONG ListCount(CPrmListener& counter)
{
    return std::clamp<LONG>(counter.GetValue(), 0, GEN_LIST_MAX_ENTRIES);
}

}  // namespace

CLibMsgManager::CLibMsgManager()
{
    // The counter listeners leave their buckets when the worker goes: the notifier must outlive it.
    GetPrmNotifier();
    SetInterval(LIBMSG_PERIOD_MS);
}

CLibMsgManager::~CLibMsgManager()
{
    Stop();
    PausePeriodical();
    Detach();
}

bool CLibMsgManager::Start()
{
    if (IsRunning())
        return true;
    m_prjCount.SetPrm(PrmKeyOf(PRMID_PRJ_COUNT));
    m_prjCurrent.SetPrm(PrmKeyOf(PRMID_PRJ_CURRENT));
    m_songCount.SetPrm(PrmKeyOf(PRMID_SONG_COUNT));
    m_songCurrent.SetPrm(PrmKeyOf(PRMID_SONG_CURRENT));
    // First in the result walk, ahead of every progress dialog.
    Detach();
    CPrjCtrlResListener::GetList().AddHead(static_cast<LObjLinker<CPrjCtrlResListener>*>(this));
    const bool started = LThread::Start();
    SetInterval(LIBMSG_PERIOD_MS);
    ArmPeriodical();
    return started;
}

BOOL CLibMsgManager::OnInitThread()
{
    PlatformYieldBeforeSleeping();
    return TRUE;
}

void CLibMsgManager::PrepareStop()
{
    PausePeriodical();
}

// ---------------------------------------------------------------- UI thread

void CLibMsgManager::OnChildChanged(LPrmListener* child)
{
    if (child == &m_prjCount)
        SetFlag(FLAG_NEW_PRJLIST);
    else if (child == &m_prjCurrent || child == &m_songCount)
        SetFlag(FLAG_NEW_SONGLIST);
}

bool CLibMsgManager::OnPrjCtrlResult(int command, int, int)
{
    switch (command) {
    case 2:   // load project
        SetFlag(FLAG_NEW_PRJLIST);
        SetFlag(FLAG_NEW_SONGLIST);
        return true;
    case 4:   // delete project
    case 6:
    case 7:
    case 8:   // create project
    case 9:   // rename project
        SetFlag(FLAG_NEW_PRJLIST);
        return true;
    case 14:  // delete song
    case 15:  // rename song
    case 25:  // move song
        SetFlag(FLAG_NEW_SONGLIST);
        return true;
    default:
        return false;
    }
}

void CLibMsgManager::OnPeriodical()
{
    static constexpr UINT messages[FLAG_COUNT] = {WM_LIBMSG_NEW_PRJLIST, WM_LIBMSG_REFRESH_PRJ_ENTRY,
                                                  WM_LIBMSG_NEW_SONGLIST, WM_LIBMSG_REFRESH_ENTRIES};
    for (int f = 0; f < FLAG_COUNT; ++f) {
        if (!TakeFlag(f))
            continue;
        if (const DWORD id = GetRunningThreadId())
            ::PostThreadMessage(id, messages[f], 0, 0);
    }
}

// ---------------------------------------------------------------- dumps

void CLibMsgManager::PostRunTask(CLibMsgParserHelm* parser)
{
    if (!parser)
        return;
    const DWORD id = GetRunningThreadId();
    if (!id || !::PostThreadMessage(id, WM_LIBMSG_RUN_TASK, 0, reinterpret_cast<LPARAM>(parser)))
        delete parser;
}

void CLibMsgManager::OnRunTask(WPARAM, LPARAM lParam)
{
    CLibMsgParserHelm* parser = reinterpret_cast<CLibMsgParserHelm*>(lParam);
    if (parser) {
        // A dump of a connection closed meanwhile is dropped: the offline reset came after it.
        RunInRcdrConnGeneration(parser->GetGeneration(), [parser] { parser->Run(); });
        delete parser;
    }
    m_tasksRun.fetch_add(1, std::memory_order_acq_rel);
}

void CLibMsgManager::OnExitThread()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_LIBMSG_RUN_TASK, WM_LIBMSG_RUN_TASK, PM_REMOVE))
        delete reinterpret_cast<CLibMsgParserHelm*>(msg.lParam);
    delete m_prjBuilding;
    m_prjBuilding = nullptr;
    delete m_songBuilding;
    m_songBuilding = nullptr;
}

// ---------------------------------------------------------------- fetching (list worker thread)

namespace {

// A new list of the counter's size: handed over at once when empty, else its first entry is asked for.
template <class T, class L>
void BeginFetch(L*& building, LONG& next, LONG count, CGenListManager<T, L>& manager, int dumpType)
{
    delete building;
    building = new L(count);
    next = 0;
    if (building->GetCount() == 0) {
        L* done = building;
        building = nullptr;
        manager.SetList(done);
        return;
    }
    GetOnlineManager().RequestLibMsg(0, dumpType);
}

template <class T, class L>
void TakeEntry(L*& building, LONG& next, const T& record, LONG index, CGenListManager<T, L>& manager, int dumpType)
{
    if (!building) {
        manager.SetEntry(index, new T(record));
        return;
    }
    building->SetEntry(index, record);
    // A stray or repeated entry only updates its copy.
    if (index != next)
        return;
    ++next;
    if (next < building->GetCount()) {
        GetOnlineManager().RequestLibMsg(next, dumpType);
        return;
    }
    L* done = building;
    building = nullptr;
    manager.SetList(done);
}

}  // namespace

void CLibMsgManager::OnNewPrjList(WPARAM, LPARAM)
{
    BeginFetch(m_prjBuilding, m_prjNext, ListCount(m_prjCount), GetPrjListManager(), LIBMSG_PRJ_INFO);
}

void CLibMsgManager::OnNewSongList(WPARAM, LPARAM)
{
    BeginFetch(m_songBuilding, m_songNext, ListCount(m_songCount), GetSongListManager(), LIBMSG_SONG_INFO);
}

void CLibMsgManager::SetPrjEntry(const _project_info& record, LONG index)
{
    TakeEntry(m_prjBuilding, m_prjNext, record, index, GetPrjListManager(), LIBMSG_PRJ_INFO);
}

void CLibMsgManager::SetSongEntry(const _song_info& record, LONG index)
{
    TakeEntry(m_songBuilding, m_songNext, record, index, GetSongListManager(), LIBMSG_SONG_INFO);
}

void CLibMsgManager::RefreshPrjEntry()
{
    const LONG current = m_prjCurrent.GetValue();
    if (!m_prjBuilding) {
        // Only an entry the unit has (a negative index means no project is loaded).
        if (current >= 0 && current < ListCount(m_prjCount))
            GetOnlineManager().RequestLibMsg(current, LIBMSG_PRJ_INFO);
    } else if (m_prjNext >= current) {
        // Already fetched and maybe stale: the whole list again.
        SetFlag(FLAG_NEW_PRJLIST);
    }
}

void CLibMsgManager::RefreshSongEntry()
{
    const LONG current = m_songCurrent.GetValue();
    if (!m_songBuilding) {
        if (current >= 0 && current < ListCount(m_songCount))
            GetOnlineManager().RequestLibMsg(current, LIBMSG_SONG_INFO);
    } else if (m_songNext >= current) {
        SetFlag(FLAG_NEW_SONGLIST);
    }
}

void CLibMsgManager::OnRefreshPrjEntry(WPARAM, LPARAM)
{
    RefreshPrjEntry();
}

void CLibMsgManager::OnRefreshEntries(WPARAM, LPARAM)
{
    RefreshPrjEntry();
    RefreshSongEntry();
}

CLibMsgManager& GetLibMsgManager()
{
    RcdrCheckSingletonUse("the list worker");
    static CLibMsgManager manager;
    return manager;
}
