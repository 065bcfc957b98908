// Guarded reads and writes of the recorder model, and the rules that keep it
// consistent.
//
// Every value written through SetValue runs the guarded set: resolve, read,
// clamp, stop when unchanged, the before-rules (any may veto), the raw write,
// the notification, the after-rules. Two objects exist: the receiving one
// (values from the unit, the offline reset) and the transmitting one (every
// edit; online it sends instead of writing the model).
#pragma once

#include "foundation/LObjLinker.h"
#include "foundation/LPrmRW.h"
#include "platform/windef.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmDesc.h"
#include "recorder/RcdrPrmModel.h"

class CTarskPrmRW;

// ---- rules ----

class CPrmChecker {
public:
    CPrmChecker() = default;
    CPrmChecker(const CPrmChecker&) = delete;
    CPrmChecker& operator=(const CPrmChecker&) = delete;
    virtual ~CPrmChecker() = default;

    // False vetoes (before-rules) or stops the remaining rules (after-rules).
    virtual bool Check(CTarskPrmRW* rw, PrmID id, int value);
};

// A before-rule: joins the tail of the object's before-rule list.
class CTarskPrmChecker : public CPrmChecker, public LObjLinker<CTarskPrmChecker> {
public:
    explicit CTarskPrmChecker(CTarskPrmRW& rw);
    ~CTarskPrmChecker() override;
};

// An after-rule: joins the tail of the object's after-rule list.
class CTarskPrmAfterChecker : public CPrmChecker, public LObjLinker<CTarskPrmAfterChecker> {
public:
    explicit CTarskPrmAfterChecker(CTarskPrmRW& rw);
    ~CTarskPrmAfterChecker() override;
};

// The number of tracks that count: 24 in 24-track mode, else 48.
class CPrmEditCommon {
public:
    explicit CPrmEditCommon(CTarskPrmRW* rw) : m_rw(rw) {}
    int GetTrackCount() const;

private:
    CTarskPrmRW* m_rw;
};

#define RCDR_PRM_CHECKER(Name, Base)                    \
    class Name : public Base {                          \
    public:                                             \
        using Base::Base;                               \
        bool Check(CTarskPrmRW* rw, PrmID id, int value) override; \
    }

// Input patch: one track per input; no patch, no recording.
RCDR_PRM_CHECKER(CTarskPrmCheckerTrkAsgnIn, CTarskPrmChecker);
// Output patch: one track per output.
RCDR_PRM_CHECKER(CTarskPrmCheckerTrkAsgnOut, CTarskPrmChecker);
// Solo switch: nothing on a single write.
RCDR_PRM_CHECKER(CTarskPrmCheckerTrkSoloSw, CTarskPrmChecker);
// Clock source: only the network clock while the network setup is 0 or 1.
RCDR_PRM_CHECKER(CTarskPrmCheckerProjClkSrc, CTarskPrmChecker);
// Network setup 0 or 1: the clock source goes to the network (guarded set).
RCDR_PRM_CHECKER(CTarskPrmCheckerProjOpalSetup, CTarskPrmChecker);
// Solo mode "Last": every solo switch off.
RCDR_PRM_CHECKER(CTarskPrmCheckerSysSoloMode, CTarskPrmChecker);
// Markers in use keep distinct positions.
RCDR_PRM_CHECKER(CTarskPrmCheckerMarkerPos, CTarskPrmChecker);
// Play switch on: needs the play permission and a track that counts.
RCDR_PRM_CHECKER(CTarskPrmCheckerTrkPlaySw, CTarskPrmChecker);
// Record switch on: needs an input patch and a track that counts.
RCDR_PRM_CHECKER(CTarskPrmCheckerTrkRecSw, CTarskPrmChecker);
// After a solo went on: exclusive in solo mode "Last", else none beyond the track count.
RCDR_PRM_CHECKER(CTarskPrmAfterCheckerTrkSoloSw, CTarskPrmAfterChecker);

#undef RCDR_PRM_CHECKER

// ---- read/write objects ----

class CTarskPrmRW : public LPrmRW {
public:
    // Over the program's model unless given other areas.
    explicit CTarskPrmRW(const _rcdr_model_areas& areas = RcdrModelAreas());
    ~CTarskPrmRW() override;

    // The guarded set: false when the identifier does not resolve or a rule
    // vetoes; true otherwise, whatever the raw write did.
    bool SetValue(PrmID id, int value) override;

    bool Resolve(PrmID id, _prm_access* access) override;
    int ReadValue(_prm_access* access) override;
    int ReadDefault(_prm_access* access) override;
    bool WriteValue(_prm_access* access, int value) override;
    void ReadRange(_prm_access* access, int& minimum, int& maximum) override;

    // Marks every bucket of the notifier (a dump replaced an area).
    virtual void NotifyAll() {}
    virtual bool ResolveStorage(PrmID id, const _prm_desc** desc, void** storage);
    virtual void OnVetoed(_prm_access*, int) {}
    // False: vetoed.
    virtual bool RunBeforeCheckers(PrmID id, int value);
    virtual bool RunAfterCheckers(PrmID id, int value);

    LObjLinkerAnchor& GetBeforeCheckers() { return m_before; }
    LObjLinkerAnchor& GetAfterCheckers() { return m_after; }
    const _rcdr_model_areas& GetAreas() const { return m_areas; }

private:
    _rcdr_model_areas m_areas;
    LObjLinkerAnchor m_before;
    CTarskPrmCheckerTrkAsgnIn m_chkTrkAsgnIn;
    CTarskPrmCheckerTrkAsgnOut m_chkTrkAsgnOut;
    CTarskPrmCheckerTrkSoloSw m_chkTrkSoloSw;
    CTarskPrmCheckerProjClkSrc m_chkProjClkSrc;
    CTarskPrmCheckerProjOpalSetup m_chkProjOpalSetup;
    CTarskPrmCheckerSysSoloMode m_chkSysSoloMode;
    CTarskPrmCheckerMarkerPos m_chkMarkerPos;
    LObjLinkerAnchor m_after;
    CTarskPrmAfterCheckerTrkSoloSw m_afterTrkSoloSw;
};

// Adds the edit lock by recorder state in front of the before-rules.
class CTarskCurPrmRW : public CTarskPrmRW {
public:
    using CTarskPrmRW::CTarskPrmRW;

    bool RunBeforeCheckers(PrmID id, int value) override;

    // Whether the edit lock refuses a write of the identifier in recorder state s.
    static bool IsEditLocked(PrmID id, int recorderState);
};

// The receiving object's class: the play and record switch rules, the
// notification, the byte-string write. Resets the whole model when built.
class CCurPrmRW : public CTarskCurPrmRW {
public:
    explicit CCurPrmRW(const _rcdr_model_areas& areas = RcdrModelAreas());

    void OnWritten(_prm_access* access, int value) override;
    void NotifyAll() override;
    // Element i goes to first + i * step through the guarded set, each byte
    // taken as a signed 8-bit value.
    virtual bool WriteBytes(PrmID first, LONG step, const BYTE* bytes, int length);

private:
    CTarskPrmCheckerTrkPlaySw m_chkTrkPlaySw;
    CTarskPrmCheckerTrkRecSw m_chkTrkRecSw;
};

// The transmitting object: refused while the lock switch is on, written to
// the model offline, sent to the unit online.
class CCurPrmRW_Tx : public CCurPrmRW {
public:
    using CCurPrmRW::CCurPrmRW;

    // True only when the model was written.
    bool WriteValue(_prm_access* access, int value) override;
    bool WriteBytes(PrmID first, LONG step, const BYTE* bytes, int length) override;
};

// The receiving and the transmitting object over the program's model.
CCurPrmRW& GetRcvPrmRW();
CCurPrmRW_Tx& GetTxPrmRW();
