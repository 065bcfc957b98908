/*
 * Builds a compact, position-sorted copy of the model's in-use markers and answers index queries
 * from it. Edits go to the model through the transmitting object and mark the copy dirty; the next
 * periodical rebuilds it and then calls the listeners. A list index is therefore good only until
 * the next rebuild, while the marker number keeps identifying the same marker. Names are not
 * copied but read from the model on request.
 */
#include "recorder/MarkerManager.h"

#include <utility>

#include "recorder/LEDBlink.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSingletons.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/TimeCode.h"
#include "recorder/TransportCtrl.h"

// ---- listeners ----

CMarkerListener::CMarkerListener()
{
    GetMarkerManager().GetListeners().AddTail(this);
}

CMarkerListener::~CMarkerListener()
{
    // A listener that is in no list has nothing to leave, hence the null check.
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(this);
}

// ---- manager ----

CMarkerManager::CMarkerManager()
{
    // The listener part leaves its bucket when the manager goes: the notifier must outlive it.
    GetPrmNotifier();
    SetInterval(MARKER_PERIOD_MS);
    ArmPeriodical();
}

CMarkerManager::~CMarkerManager()
{
    m_listeners.RemoveAll();
}

void CMarkerManager::Bind()
{
    // A change of this parameter arrives in OnPrmChanged, which recomputes the frame counts
    // without a rebuild.
    SetPrm(PrmKeyOf(PRMID_PRJ_FRAME_RATE));
}

LONG CMarkerManager::FindIndex(LONG number) const
{
    for (LONG i = 0; i < m_count; ++i)
        if (m_entries[i].number == number)
            return i;
    return -1;
}

DWORD CMarkerManager::GetPosition(LONG index) const
{
    return index >= 0 && index < m_count ? m_entries[index].position : 0;
}

LONG CMarkerManager::GetNumber(LONG index) const
{
    return index >= 0 && index < m_count ? m_entries[index].number : -1;
}

DWORD CMarkerManager::GetFrames(LONG index) const
{
    return index >= 0 && index < m_count ? m_entries[index].frames : 0;
}

LVariString CMarkerManager::GetName(LONG index) const
{
    LVariString name;
    if (index < 0 || index >= m_count)
        return name;
    char text[RCDR_NAME_LENGTH + 1] = {};
    // The model holds a name one character per identifier, addressed by marker number, not by list
    // index.
    for (int i = 0; i < RCDR_NAME_LENGTH; ++i)
        text[i] = static_cast<char>(RcdrModelGet(RcdrModelAreas(), MakeMarkerID(MARKER_NAME, m_entries[index].number, i)));
    name.AppendN(text, RCDR_NAME_LENGTH);
    name.TrimRight();
    return name;
}

LONG CMarkerManager::GetIndexAtSongPosition() const
{
    const DWORD now = CTimeCodeCurSong(GetTransportCtrl().GetCurrentTc()).GetFrameCount();
    // Relies on ascending frame counts. With frames 10, 20, 20, 30, a position of 20 gives index
    // 1, 25 gives 2, 5 gives -1 and 40 gives 3; an empty list gives -1.
    for (LONG i = 0; i < m_count; ++i) {
        if (m_entries[i].frames == now)
            return i;
        if (m_entries[i].frames > now)
            return i - 1;
    }
    return m_count - 1;
}

void CMarkerManager::ClearMarker(LONG index)
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    if (index < 0 || index >= m_count)
        return;
    GetTxPrmRW().SetValue(MakeMarkerID(MARKER_IN_USE, m_entries[index].number), 0);
    // The entry stays in the list, and the count unchanged, until the next rebuild.
    SetDirty();
}

void CMarkerManager::SetPosition(DWORD position, LONG index)
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    if (index < 0 || index >= m_count)
        return;
    GetTxPrmRW().SetValue(MakeMarkerID(MARKER_POS, m_entries[index].number), static_cast<int>(position));
    // Only the position changes here; frame count and sort order follow at the rebuild, which
    // reads the position from the model again.
    m_entries[index].position = position;
    SetDirty();
}

void CMarkerManager::OnPeriodical()
{
    if (!TakeDirty())
        return;
    Rebuild();
    for (LObjLinkerNode* p = m_listeners.WalkFirst(); p; p = m_listeners.WalkNext())
        LObjLinker<CMarkerListener>::FromNode(p)->OnMarkerChanged();
}

void CMarkerManager::Rebuild()
{
    const _rcdr_model_areas& areas = RcdrModelAreas();
    LONG n = 0;
    for (LONG m = 0; m < RCDR_MARKERS; ++m) {
        if (RcdrModelGet(areas, MakeMarkerID(MARKER_IN_USE, m)) == 0)
            continue;
        // Entries are packed: if only markers 2 and 5 are in use, they take slots 0 and 1.
        m_entries[n].number = m;
        m_entries[n].position = static_cast<DWORD>(RcdrModelGet(areas, MakeMarkerID(MARKER_POS, m)));
        m_entries[n].frames = 0;
        ++n;
    }
    m_count = n;
    Sort();
    // Fills in the frame counts zeroed above; it needs m_count already set.
    OnPrmChanged();
}

void CMarkerManager::Sort()
{
    for (LONG i = 0; i + 1 < m_count; ++i) {
        for (LONG j = i + 1; j < m_count; ++j) {
            Entry& a = m_entries[i];
            Entry& b = m_entries[j];
            // Equal positions are ordered by marker number, so the result doesn't depend on the
            // swaps.
            if (a.position > b.position || (a.position == b.position && a.number > b.number))
                std::swap(a, b);
        }
    }
}

void CMarkerManager::OnPrmChanged()
{
    for (LONG i = 0; i < m_count; ++i)
        m_entries[i].frames = CTimeCodeCurSong(m_entries[i].position).GetFrameCount();
}

CMarkerManager& GetMarkerManager()
{
    RcdrCheckSingletonUse("the marker manager");
    static CMarkerManager manager;
    return manager;
}
