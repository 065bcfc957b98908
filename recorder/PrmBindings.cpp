/*
 * Ties names, a flag and value controls to recorder parameters. Listeners bind by key, read and
 * write through the object that the virtual GetPrmRW returns, and hear of changes through the
 * notifier; the X variants put a given read/write object in its place. A name is spread over one
 * parameter per character, so Refresh gathers it and SetName writes it as one block. CValueCtrlPrm
 * works through an inner listener, which hands child changes back to it.
 */
#include "recorder/PrmBindings.h"

#include <algorithm>
#include <cstdint>

#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrUiHooks.h"

// ---- CPrmListener ----

CPrmListener::CPrmListener(PrmID id, LPrmOfst* ofst) : LPrmListener(PrmKeyOf(id), ofst)
{
    // The base bound with its own read/write object and no notifier.
    SetPrm(PrmKeyOf(id), ofst);
}

LPrmRW* CPrmListener::GetPrmRW()
{
    return &GetTxPrmRW();
}

LPrmNotifier* CPrmListener::GetNotifier()
{
    return &GetPrmNotifier();
}

// ---- name listeners ----

CPrmListenerName::CPrmListenerName(PrmID id, LPrmOfst* ofst) : CPrmListener(id, ofst)
{
    // Virtual calls made while the base constructor runs stop at CPrmListener, so the binding is
    // repeated here, where this class's overrides apply.
    ChangePrm(PrmKeyOf(id), ofst);
}

void CPrmListenerName::AttachNotifier(LPrmNotifier* notifier)
{
    // One bucket would miss changes, as the characters hash apart: elements 0 and 1 of
    // PRMID_PRJ_NAME fall in buckets 2 and 3. A null notifier leaves the listener detached.
    DetachBucket();
    if (notifier)
        notifier->AttachToAll(this);
}

void CPrmListenerName::SetNameFormat(int length, int step)
{
    // The upper bound keeps the terminator inside m_text. The characters held stay as they are
    // until the next Refresh.
    m_length = std::clamp(length, 0, MAX_NAME_LENGTH);
    m_step = step;
}

bool CPrmListenerName::Refresh()
{
    LPrmRW* rw = GetPrmRW();
    std::uint32_t id = PrmIdBits(GetPrmID());
    bool changed = false;
    for (int i = 0; i < m_length; ++i) {
        const char c = static_cast<char>(rw->GetValue(static_cast<PrmID>(id)));
        if (c != m_text[i]) {
            m_text[i] = c;
            changed = true;
        }
        // With step 1 and length 16, PRMID_PRJ_NAME is read from 0x08000000 to 0x0800000F.
        // Unsigned arithmetic lets a negative step work too.
        id += static_cast<std::uint32_t>(m_step);
    }
    m_text[m_length] = '\0';
    return changed;
}

void CPrmListenerName::SetName(LPCSTR text)
{
    int lo = 0;
    int hi = 0;
    GetRange(lo, hi);
    BYTE buffer[MAX_NAME_LENGTH + 1] = {};
    int i = 0;
    for (; text && text[i] != '\0' && i < m_length; ++i) {
        int c = static_cast<signed char>(text[i]);
        if (c < lo || c > hi)
            c = ' ';
        buffer[i] = static_cast<BYTE>(c);
    }
    // A six-character track name given "AB" goes out as "AB" and four blanks, so no old characters
    // remain.
    for (; i < m_length; ++i)
        buffer[i] = ' ';
    buffer[m_length] = 0;
    // Only a CCurPrmRW takes the block write; with another read/write type nothing is written.
    if (auto* rw = dynamic_cast<CCurPrmRW*>(GetPrmRW()))
        rw->WriteBytes(GetPrmID(), m_step, buffer, m_length);
}

CPrmListenerProjName::CPrmListenerProjName(PrmID id, LPrmOfst* ofst) : CPrmListenerName(id, ofst)
{
    SetNameFormat(16, 1);
}

CPrmListenerTrkName::CPrmListenerTrkName(PrmID id, LPrmOfst* ofst) : CPrmListenerName(id, ofst)
{
    SetNameFormat(6, 1);
}

CPrmListenerProjNameX::CPrmListenerProjNameX(LPrmRW* rw, PrmID id, LPrmOfst* ofst)
    : CPrmListenerName(id, ofst), m_rw(rw)
{
    SetNameFormat(16, 1);
}

CPrmListenerSongNameX::CPrmListenerSongNameX(LPrmRW* rw, PrmID id, LPrmOfst* ofst)
    : CPrmListenerName(id, ofst), m_rw(rw)
{
    SetNameFormat(16, 1);
}

CPrmListenerTrkNameX::CPrmListenerTrkNameX(LPrmRW* rw, PrmID id, LPrmOfst* ofst)
    : CPrmListenerName(id, ofst), m_rw(rw)
{
    SetNameFormat(6, 1);
}

// ---- CVariStringPrmName ----

CVariStringPrmName::CVariStringPrmName(PrmID id, LPrmOfst* ofst)
{
    m_prm.id = PrmKeyOf(id);
    m_prm.ofst = ofst;
}

bool CVariStringPrmName::FixChars()
{
    int lo = 0;
    int hi = 0;
    // Without a range the limits are 0 to 0, so every non-zero character is replaced.
    if (!GetTxPrmRW().GetRange(GetPrmID(), lo, hi)) {
        lo = 0;
        hi = 0;
    }
    bool replaced = false;
    BYTE* p = GetData();
    for (LONG i = 0; i < GetLength(); ++i) {
        const int c = p[i];
        if (c < lo || c > hi) {
            p[i] = ' ';
            replaced = true;
        }
    }
    TrimRight();
    return !replaced;
}

bool CVariStringPrmName::CheckChars(CWnd* owner)
{
    if (FixChars())
        return true;
    RcdrShowUnsupportedChar(owner, "Unsupported character exists.");
    return false;
}

// ---- CPrmListenerEditFlag ----

CPrmListenerEditFlag::CPrmListenerEditFlag() : m_prjCount(static_cast<LPrmListener*>(this)),
                                               m_prjCurrent(static_cast<LPrmListener*>(this))
{
    SetPrms();
}

CPrmListenerEditFlag::CPrmListenerEditFlag(LPaneBase* pane)
    : CPrmListener(pane), m_prjCount(static_cast<LPrmListener*>(this)), m_prjCurrent(static_cast<LPrmListener*>(this))
{
    SetPrms();
}

void CPrmListenerEditFlag::SetPrms()
{
    SetPrm(PrmKeyOf(PRMID_ST_EDIT_FLAG));
    m_prjCount.SetPrm(PrmKeyOf(PRMID_PRJ_COUNT));
    m_prjCurrent.SetPrm(PrmKeyOf(PRMID_PRJ_CURRENT));
}

int CPrmListenerEditFlag::GetValue()
{
    // An empty list or a negative current index hides the flag's own value.
    if (m_prjCount.GetValue() <= 0)
        return 0;
    if (m_prjCurrent.GetValue() < 0)
        return 0;
    return LPrmListener::GetValue();
}

void CPrmListenerEditFlag::OnChildChanged(LPrmListener*)
{
    // Either counter can alter GetValue while the flag itself stays the same, so its change is
    // announced as the flag's.
    OnNotify();
}

// ---- CValueCtrlPrm ----

CValueCtrlPrm::CValueCtrlPrm() : m_prm(*this)
{
}

CValueCtrlPrm::CValueCtrlPrm(PrmID id) : m_prm(*this)
{
    m_prm.SetPrm(PrmKeyOf(id));
}

CValueCtrlPrm::CValueCtrlPrm(LDataStream& stream) : m_prm(*this)
{
    BYTE b[4] = {};
    stream.Read(b, 4);
    // Bytes 00 0E 00 24 give 0x24000E00, PRMID_ST_EDIT_FLAG.
    const auto id = static_cast<PrmID>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                       std::uint32_t(b[3]) << 24);
    // Binding re-reads the value, so the cache holds the current one.
    m_prm.SetPrm(PrmKeyOf(id));
}

void CValueCtrlPrm::SetOwner(LValueCtrlListener* owner)
{
    LValueCtrl::SetOwner(owner);
    // The owner may be a pane itself or know its pane; otherwise the listener gets null.
    LPaneBase* pane = dynamic_cast<LPaneBase*>(owner);
    if (!pane) {
        if (auto* o = dynamic_cast<LValueCtrlOwner*>(owner))
            pane = o->GetPane();
    }
    m_prm.SetPane(pane);
}

int CValueCtrlPrm::GetValue(int)
{
    return m_prm.GetPrmRW()->GetValue(m_prm.GetPrmID());
}

void CValueCtrlPrm::SetValue(int value)
{
    m_prm.GetPrmRW()->SetValue(m_prm.GetPrmID(), value);
}

void CValueCtrlPrm::GetRange(int& minimum, int& maximum)
{
    if (!m_prm.GetPrmRW()->GetRange(m_prm.GetPrmID(), minimum, maximum)) {
        minimum = 0;
        maximum = 0;
    }
}

void CValueCtrlPrm::OnPrmChildChanged(LPrmListener* child)
{
    // Goes to the base handler directly: m_prm.OnChildChanged would call back here without end.
    m_prm.BaseChildChanged(child);
}
