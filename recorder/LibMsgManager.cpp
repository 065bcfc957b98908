#include "recorder/LibMsgManager.h"

#include "recorder/LibMsgParser.h"
#include "recorder/RcdrConnGeneration.h"
#include "recorder/RcdrMainWnd.h"

BEGIN_THREAD_MESSAGE_MAP(CLibMsgManager, LThread)
    ON_THREAD_MESSAGE(WM_LIBMSG_RUN_TASK, OnRunTask)
END_THREAD_MESSAGE_MAP()

CLibMsgManager::~CLibMsgManager()
{
    Stop();
}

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
}

namespace {

template <class T>
void PostEntry(UINT message, const T& record, LONG index)
{
    T* copy = new T(record);
    if (!RcdrPostMainWnd(message, static_cast<WPARAM>(static_cast<ULONG>(index)), reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

}  // namespace

void CLibMsgManager::SetPrjEntry(const _project_info& record, LONG index)
{
    PostEntry(WM_MAINFRM_PRJ_ENTRY, record, index);
}

void CLibMsgManager::SetSongEntry(const _song_info& record, LONG index)
{
    PostEntry(WM_MAINFRM_SONG_ENTRY, record, index);
}

CLibMsgManager& GetLibMsgManager()
{
    static CLibMsgManager manager;
    return manager;
}
