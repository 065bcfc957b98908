/*
 * Carries out guarded writes to the recorder model: SetValue finds the element, clamps the value,
 * lets the before-rules veto or adjust related elements, writes, then notifies and runs the
 * after-rules. Rules link themselves into one of two lists of a read/write object and are handed
 * that object on each call, so they read and change the model through it. Subclasses override
 * steps of the sequence: one puts a lock by recorder state ahead of the rules, the next adds
 * notification, the last sends instead of writing while online. Before-rules still see the old
 * value in the model.
 */
#include "recorder/RcdrPrmRW.h"

#include <cstdint>

#include "recorder/LEDBlink.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrSingletons.h"

namespace {

bool IsTrkBlock(PrmID id, int block)
{
    return PrmIdArea(id) == PrmArea_TrackPrm && PrmIdBlock20(id) == block;
}

bool IsPrjBlock(PrmID id, int block)
{
    return PrmIdArea(id) == PrmArea_ProjectPrm && PrmIdBlock20(id) == block;
}

const _prm_desc* DescOf(const _prm_access* access)
{
    // The cast holds only for an access that Resolve has filled, since that is where the _prm_desc
    // is stored.
    return static_cast<const _prm_desc*>(access->descriptor);
}

// A walk with its own cursor: a rule may write through the guarded set of the
// same object (a nested walk of this list), and the receiving object's rules
// run on the MIDI-in and the UI thread. The lists do not change after
// construction; a rule may still unlink itself.
template <class T>
bool RunCheckerList(LObjLinkerAnchor& list, CTarskPrmRW* rw, PrmID id, int value)
{
    for (LObjLinkerNode* p = list.GetHead(); p;) {
        // Fetched before Check runs, because a rule that unlinks itself would leave p without a
        // usable successor.
        LObjLinkerNode* next = p->GetNext();
        if (!LObjLinker<T>::FromNode(p)->Check(rw, id, value))
            return false;
        p = next;
    }
    return true;
}

}  // namespace

// ---- rules ----

bool CPrmChecker::Check(CTarskPrmRW*, PrmID, int)
{
    return true;
}

CTarskPrmChecker::CTarskPrmChecker(CTarskPrmRW& rw)
{
    // The LObjLinker base is what gets linked; FromNode in RunCheckerList turns it back into the
    // rule. The anchor must exist by now, so CTarskPrmRW declares each list ahead of the rules
    // embedded for it.
    rw.GetBeforeCheckers().AddTail(static_cast<LObjLinker<CTarskPrmChecker>*>(this));
}

CTarskPrmChecker::~CTarskPrmChecker()
{
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(static_cast<LObjLinker<CTarskPrmChecker>*>(this));
}

CTarskPrmAfterChecker::CTarskPrmAfterChecker(CTarskPrmRW& rw)
{
    rw.GetAfterCheckers().AddTail(static_cast<LObjLinker<CTarskPrmAfterChecker>*>(this));
}

CTarskPrmAfterChecker::~CTarskPrmAfterChecker()
{
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(static_cast<LObjLinker<CTarskPrmAfterChecker>*>(this));
}

int CPrmEditCommon::GetTrackCount() const
{
    // Only the value 1 means 24 tracks; any other counts all 48. Indexes start at 0, so in
    // 24-track mode the last track that counts is 23.
    return m_rw->GetValueBase(PRMID_ST_TRACK_MODE) == 1 ? 24 : 48;
}

// Takes the input away from another track before the new patch is stored. If track 3 is given
// input 7 while track 10 has it, track 10 goes to -1 and its record switch to 0. Removing a patch
// (-1) turns off the track's own record switch, in keeping with CTarskPrmCheckerTrkRecSw, which
// refuses recording without a patch.
bool CTarskPrmCheckerTrkAsgnIn::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    if (!IsTrkBlock(id, TRK_IN_PATCH))
        return true;
    const int t = PrmIdSub(id);
    if (value == -1) {
        rw->ForceValue(MakeTrkID(TRK_REC, t), 0);
        return true;
    }
    for (int u = 0; u < RCDR_TRACKS; ++u) {
        if (u == t || rw->GetValueBase(MakeTrkID(TRK_IN_PATCH, u)) != value)
            continue;
        rw->ForceValue(MakeTrkID(TRK_IN_PATCH, u), -1);
        rw->ForceValue(MakeTrkID(TRK_REC, u), 0);
    }
    return true;
}

bool CTarskPrmCheckerTrkAsgnOut::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    // -1 stands for no output and may be held by several tracks at once, so it displaces nobody.
    if (!IsTrkBlock(id, TRK_OUT_PATCH) || value == -1)
        return true;
    const int t = PrmIdSub(id);
    for (int u = 0; u < RCDR_TRACKS; ++u) {
        if (u != t && rw->GetValueBase(MakeTrkID(TRK_OUT_PATCH, u)) == value)
            rw->ForceValue(MakeTrkID(TRK_OUT_PATCH, u), -1);
    }
    return true;
}

bool CTarskPrmCheckerTrkSoloSw::Check(CTarskPrmRW*, PrmID, int)
{
    return true;
}

bool CTarskPrmCheckerProjClkSrc::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    // Source 0 passes whatever the setup is. CTarskPrmCheckerProjOpalSetup depends on this, as it
    // sets 0 while the old setup is still stored.
    if (!IsPrjBlock(id, 5) || value == 0)
        return true;
    const int setup = rw->GetValueBase(PRMID_PRJ_OPAL_SETUP);
    return setup != 0 && setup != 1;
}

bool CTarskPrmCheckerProjOpalSetup::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    if (IsPrjBlock(id, 12) && (value == 0 || value == 1))
        rw->SetValue(PRMID_PRJ_CLOCK_SRC, 0);
    return true;
}

bool CTarskPrmCheckerSysSoloMode::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    // Only a change to 1 clears the switches; leaving that mode keeps them as they are.
    if (PrmIdArea(id) != PrmArea_SysPrm || PrmIdBlock7(id) != 9 || value != 1)
        return true;
    for (int t = 0; t < RCDR_TRACKS; ++t)
        rw->ForceValue(MakeTrkID(TRK_SOLO, t), 0);
    return true;
}

// With markers 0 and 2 in use at 100 and 500, moving marker 2 to 100 is vetoed. An unused marker
// standing at 100 is no obstacle, and an unused marker may itself be moved anywhere.
bool CTarskPrmCheckerMarkerPos::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    if (PrmIdArea(id) != PrmArea_MarkerPrm || PrmIdBlock20(id) != MARKER_POS)
        return true;
    const int m = PrmIdMarker(id);
    if (rw->GetValueBase(MakeMarkerID(MARKER_IN_USE, m)) == 0)
        return true;
    for (int n = 0; n < RCDR_MARKERS; ++n) {
        if (n == m || rw->GetValueBase(MakeMarkerID(MARKER_IN_USE, n)) == 0)
            continue;
        if (rw->GetValueBase(MakeMarkerID(MARKER_POS, n)) == value)
            return false;
    }
    return true;
}

// Switching off passes without any test. In 24-track mode track index 24 cannot be switched on
// even with the permission, while 23 can.
bool CTarskPrmCheckerTrkPlaySw::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    if (!IsTrkBlock(id, TRK_PLAY) || value == 0)
        return true;
    const int t = PrmIdSub(id);
    if (rw->GetValueBase(MakeTrkID(TRK_PLAY_PERMIT, t)) < 1)
        return false;
    return t < CPrmEditCommon(rw).GetTrackCount();
}

bool CTarskPrmCheckerTrkRecSw::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    if (!IsTrkBlock(id, TRK_REC) || value == 0)
        return true;
    const int t = PrmIdSub(id);
    if (rw->GetValueBase(MakeTrkID(TRK_IN_PATCH, t)) == -1)
        return false;
    return t < CPrmEditCommon(rw).GetTrackCount();
}

bool CTarskPrmAfterCheckerTrkSoloSw::Check(CTarskPrmRW* rw, PrmID id, int value)
{
    if (!IsTrkBlock(id, TRK_SOLO) || value == 0)
        return true;
    const int t = PrmIdSub(id);
    if (rw->GetValueBase(PRMID_SYS_SOLO_MODE) == 1) {
        for (int u = 0; u < RCDR_TRACKS; ++u) {
            if (u != t)
                rw->ForceValue(MakeTrkID(TRK_SOLO, u), 0);
        }
    } else {
        // With 48 tracks the loop does nothing. With 24 it clears indexes 24 to 47, t included: a
        // solo just switched on for track 30 goes off again.
        for (int u = CPrmEditCommon(rw).GetTrackCount(); u < RCDR_TRACKS; ++u)
            rw->ForceValue(MakeTrkID(TRK_SOLO, u), 0);
    }
    return true;
}

// ---- CTarskPrmRW ----

CTarskPrmRW::CTarskPrmRW(const _rcdr_model_areas& areas)
    : m_areas(areas),
      m_chkTrkAsgnIn(*this),
      m_chkTrkAsgnOut(*this),
      m_chkTrkSoloSw(*this),
      m_chkProjClkSrc(*this),
      m_chkProjOpalSetup(*this),
      m_chkSysSoloMode(*this),
      m_chkMarkerPos(*this),
      m_afterTrkSoloSw(*this)
{
}

CTarskPrmRW::~CTarskPrmRW()
{
    // The embedded rules unlink themselves; rules of others are let go.
    m_before.RemoveAll();
    m_after.RemoveAll();
}

bool CTarskPrmRW::SetValue(PrmID id, int value)
{
    _prm_access a = MakeAccess(id);
    if (!Resolve(id, &a))
        return false;
    const int old = ReadValue(&a);
    const int v = Clamp(&a, value);
    // Compared after clamping: a switch with range 0 to 1 that stands at 1 and is given 5 ends
    // here, with no rule run and no notification, yet answers true. A rule's nested set ends here
    // too when its target already has the value.
    if (v == old)
        return true;
    if (!RunBeforeCheckers(id, v)) {
        OnVetoed(&a, old);
        return false;
    }
    WriteValue(&a, v);  // a sent or refused write answers false; the edit still "took"
    OnWritten(&a, v);
    RunAfterCheckers(id, v);
    return true;
}

bool CTarskPrmRW::ResolveStorage(PrmID id, const _prm_desc** desc, void** storage)
{
    return ResolveRcdrStorage(m_areas, id, desc, storage);
}

bool CTarskPrmRW::Resolve(PrmID id, _prm_access* access)
{
    const _prm_desc* desc = nullptr;
    void* storage = nullptr;
    if (!ResolveStorage(id, &desc, &storage))
        return false;
    access->descriptor = desc;
    access->storage = storage;
    return true;
}

int CTarskPrmRW::ReadValue(_prm_access* access)
{
    return PrmGetValue(DescOf(access)->nType, access->storage);
}

int CTarskPrmRW::ReadDefault(_prm_access* access)
{
    return DescOf(access)->nDefault;
}

bool CTarskPrmRW::WriteValue(_prm_access* access, int value)
{
    PrmSetValue(DescOf(access)->nType, access->storage, value);
    return true;
}

void CTarskPrmRW::ReadRange(_prm_access* access, int& minimum, int& maximum)
{
    minimum = DescOf(access)->nMin;
    maximum = DescOf(access)->nMax;
}

bool CTarskPrmRW::RunBeforeCheckers(PrmID id, int value)
{
    return RunCheckerList<CTarskPrmChecker>(m_before, this, id, value);
}

bool CTarskPrmRW::RunAfterCheckers(PrmID id, int value)
{
    return RunCheckerList<CTarskPrmAfterChecker>(m_after, this, id, value);
}

// ---- CTarskCurPrmRW ----

bool CTarskCurPrmRW::IsEditLocked(PrmID id, int s)
{
    const int block = PrmIdBlock20(id);
    // Patches and the listed project blocks are frozen in any state but 0. Record switches are
    // frozen only in 3, 4 and 5, so this lock still lets them change in states 1 and 2.
    switch (PrmIdArea(id)) {
    case PrmArea_ProjectPrm:
        switch (block) {
        case 4: case 5: case 6: case 7: case 8: case 9: case 11: case 12:
            return s != 0;
        default:
            return false;
        }
    case PrmArea_TrackPrm:
        if (block == TRK_IN_PATCH || block == TRK_OUT_PATCH)
            return s != 0;
        if (block == TRK_REC)
            return s == 3 || s == 4 || s == 5;
        return false;
    default:
        return false;
    }
}

bool CTarskCurPrmRW::RunBeforeCheckers(PrmID id, int value)
{
    // Asked before any rule runs, because rules change other elements as they go: a patch refused
    // later would already have taken the input from another track.
    if (IsEditLocked(id, GetValue(PRMID_ST_REC_STATE)))
        return false;
    return CTarskPrmRW::RunBeforeCheckers(id, value);
}

// ---- CCurPrmRW ----

CCurPrmRW::CCurPrmRW(const _rcdr_model_areas& areas)
    : CTarskCurPrmRW(areas), m_chkTrkPlaySw(*this), m_chkTrkRecSw(*this)
{
    // The receiving and transmitting objects share the program's areas, so building the second
    // wipes whatever was stored since the first.
    ResetWholeModel(GetAreas());
}

void CCurPrmRW::OnWritten(_prm_access* access, int)
{
    GetPrmNotifier().Notify(PrmKeyOf(access->id));
}

void CCurPrmRW::NotifyAll()
{
    GetPrmNotifier().NotifyAll();
}

// Results of the single writes are dropped, so the answer is true even when some elements are
// vetoed or do not resolve. Byte 0xFF is written as -1. A step of -1 becomes 0xFFFFFFFF, and
// adding it lowers the identifier by one.
bool CCurPrmRW::WriteBytes(PrmID first, LONG step, const BYTE* bytes, int length)
{
    // Identifier arithmetic wraps rather than overflowing.
    std::uint32_t id = PrmIdBits(first);
    for (int i = 0; i < length; ++i) {
        SetValue(static_cast<PrmID>(id), static_cast<signed char>(bytes[i]));
        id += static_cast<std::uint32_t>(step);
    }
    return true;
}

// ---- CCurPrmRW_Tx ----

bool CCurPrmRW_Tx::WriteValue(_prm_access* access, int value)
{
    if (GetHelmLockManager().IsLocked(true))
        return false;
    if (!IsRcdrOnline())
        return CCurPrmRW::WriteValue(access, value);
    if (CPrmTxSender* sender = GetPrmTxSender())
        sender->SendPrmValue(access->id, value);
    // SetValue ignores this false and still notifies and runs the after-rules, although the model
    // keeps its old value.
    return false;
}

bool CCurPrmRW_Tx::WriteBytes(PrmID first, LONG step, const BYTE* bytes, int length)
{
    if (GetHelmLockManager().IsLocked(true))
        return false;
    // The base method goes through SetValue, so each byte that gets as far as the raw write meets
    // this class's WriteValue, which looks at the lock and the online state again.
    if (!IsRcdrOnline())
        return CCurPrmRW::WriteBytes(first, step, bytes, length);
    _prm_access a = MakeAccess(first);
    // Online only the first identifier is tried; the bytes then go to the sender in one call,
    // without clamping or rules here.
    if (!Resolve(first, &a))
        return false;
    if (CPrmTxSender* sender = GetPrmTxSender())
        sender->SendPrmBytes(first, bytes, length);
    return false;
}

// ---- singletons, built in this order before the application starts ----

CCurPrmRW& GetRcvPrmRW()
{
    // Checked ahead of the static, whose first pass runs the constructor and would otherwise build
    // the object out of order.
    RcdrCheckSingletonUse("the receiving read/write object");
    static CCurPrmRW rw;
    return rw;
}

CCurPrmRW_Tx& GetTxPrmRW()
{
    RcdrCheckSingletonUse("the transmitting read/write object");
    static CCurPrmRW_Tx rw;
    return rw;
}

CPrmNotifier& GetPrmNotifier()
{
    RcdrCheckSingletonUse("the parameter notifier");
    static CPrmNotifier notifier;
    return notifier;
}

