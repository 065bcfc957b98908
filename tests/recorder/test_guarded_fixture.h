// Shared fixture and fakes of the guarded read/write, rule, lock, blink and
// binding tests. They work on the program's one model and its singletons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/LPaneBase.h"
#include "foundation/LPrmListener.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmID.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrUiHooks.h"

namespace guardtest {

// Records what an online edit would have sent.
class RecordingSender : public CPrmTxSender {
public:
    struct Sent {
        PrmID id;
        int value;  // the value, or the number of bytes of a byte string
        std::string bytes;
    };
    void SendPrmValue(PrmID id, int value) override { sent.push_back({id, value, {}}); }
    void SendPrmBytes(PrmID id, const BYTE* b, int length) override
    {
        sent.push_back({id, length, std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(length))});
    }
    std::vector<Sent> sent;
};

class RecordingPane : public LPaneBase {
public:
    void Redraw() override { ++redraws; }
    int redraws = 0;
};

class RecordingRedrawHook : public CRcdrPaneRedrawHook {
public:
    void RedrawPaneLater(LPaneBase* pane) override { panes.push_back(pane); }
    std::vector<LPaneBase*> panes;
};

class RecordingUnsupportedCharHook : public CRcdrUnsupportedCharHook {
public:
    void ShowUnsupportedChar(CWnd* owner, LPCSTR text) override { shown.emplace_back(owner, text); }
    std::vector<std::pair<CWnd*, std::string>> shown;
};

inline const _rcdr_model_areas& Model() { return RcdrModelAreas(); }
inline int Get(PrmID id) { return RcdrModelGet(Model(), id); }
inline void Put(PrmID id, int value) { ASSERT_TRUE(RcdrModelSet(Model(), id, value)) << std::hex << id; }

inline void SetLockFlag(bool on)
{
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), on ? 1 : 0);
}

// The model at its defaults with the recorder state of the offline reset,
// offline, unlocked, no sender, no hooks, nothing marked.
class GuardedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurPrmVarNotifier(&PrmVarNotifier());
        SetRcdrOnlineState(ONLINE_OFFLINE);
        SetPrmTxSender(&sender);
        SetLockFlag(false);
        ResetWholeModel();
        Put(PRMID_ST_REC_STATE, 0);
        SetRcdrPaneRedrawHook(&redrawHook);
        SetRcdrUnsupportedCharHook(&charHook);
        ClearMarks();
    }
    void TearDown() override
    {
        SetRcdrOnlineState(ONLINE_OFFLINE);
        SetPrmTxSender(nullptr);
        SetLockFlag(false);
        SetRcdrPaneRedrawHook(nullptr);
        SetRcdrUnsupportedCharHook(nullptr);
        ClearMarks();
        SetCurPrmVarNotifier(nullptr);
    }

    // Both notifiers flushed with whoever listens.
    static void Flush()
    {
        GetPrmNotifier().Flush();
        PrmVarNotifier().Flush();
    }
    static void ClearMarks() { Flush(); }

    static bool Marked(PrmID id) { return GetPrmNotifier().GetAnchor(CPrmNotifier::BucketOf(id))->IsChanged(); }
    static bool WildcardMarked() { return GetPrmNotifier().GetWildcard().IsChanged(); }
    static int MarkedBuckets()
    {
        int n = 0;
        for (int i = 0; i < CPrmNotifier::BUCKET_COUNT; ++i)
            n += GetPrmNotifier().GetAnchor(i)->IsChanged() ? 1 : 0;
        return n;
    }

    RecordingSender sender;
    RecordingRedrawHook redrawHook;
    RecordingUnsupportedCharHook charHook;
};

}  // namespace guardtest
