// The project and song lists as the operator sees them: the list objects the
// list worker builds entry by entry, the managers that keep the shown list on
// the UI thread and tell its listeners, the name helpers on the shown project
// list and the rename senders.
#pragma once

#include <algorithm>
#include <cstring>

#include "foundation/LObjLinker.h"
#include "foundation/LVariString.h"
#include "platform/windef.h"
#include "recorder/RcdrListInfo.h"
#include "recorder/RcdrMainWnd.h"

// Entry indexes travel as 14 bits: a list never holds more entries than can be fetched.
constexpr LONG GEN_LIST_MAX_ENTRIES = 1 << 14;

// A count and that many zero-filled records.
template <class T>
class CGenInfoList {
public:
    explicit CGenInfoList(LONG count = 0) : m_count(std::clamp<LONG>(count, 0, GEN_LIST_MAX_ENTRIES))
    {
        m_entries = m_count > 0 ? new T[static_cast<size_t>(m_count)]() : nullptr;
    }
    CGenInfoList(const CGenInfoList&) = delete;
    CGenInfoList& operator=(const CGenInfoList&) = delete;
    virtual ~CGenInfoList() { delete[] m_entries; }

    LONG GetCount() const { return m_count; }
    bool IsValidIndex(LONG index) const { return index >= 0 && index < m_count; }
    // nullptr outside the list.
    T* GetEntry(LONG index) { return IsValidIndex(index) ? &m_entries[index] : nullptr; }
    const T* GetEntry(LONG index) const { return IsValidIndex(index) ? &m_entries[index] : nullptr; }
    // Copies the record into entry [index]; false (nothing copied) outside the list.
    bool SetEntry(LONG index, const T& record)
    {
        if (!IsValidIndex(index))
            return false;
        m_entries[index] = record;
        return true;
    }

private:
    LONG m_count;
    T* m_entries;
};

class CProjectList : public CGenInfoList<_project_info> {
public:
    using CGenInfoList::CGenInfoList;
};

class CSongList : public CGenInfoList<_song_info> {
public:
    using CGenInfoList::CGenInfoList;
};

template <class T, class L>
class CGenListManager;

// Told whenever the shown list changed (UI thread). Joins the tail of its
// manager's list when built, leaves it when destroyed.
template <class T, class L>
class CGenListListener : public LObjLinker<CGenListListener<T, L>> {
public:
    explicit CGenListListener(CGenListManager<T, L>& manager) { manager.GetListeners().AddTail(this); }
    CGenListListener(const CGenListListener&) = delete;
    CGenListListener& operator=(const CGenListListener&) = delete;
    ~CGenListListener() override
    {
        if (LObjLinkerAnchor* list = this->GetList())
            list->Remove(this);
    }

    virtual void OnListChanged(L* list) = 0;
};

// The shown list and its listeners. The list and the listeners are used on the
// UI thread only; the list worker hands lists and entries over through the
// main window.
template <class T, class L>
class CGenListManager {
public:
    CGenListManager(UINT listMessage, UINT entryMessage)
        : m_list(new L), m_listMessage(listMessage), m_entryMessage(entryMessage)
    {
    }
    CGenListManager(const CGenListManager&) = delete;
    CGenListManager& operator=(const CGenListManager&) = delete;
    virtual ~CGenListManager()
    {
        m_listeners.RemoveAll();
        delete m_list;
    }

    // Takes the list. On the UI thread it replaces the shown one and the
    // listeners are told; elsewhere it goes to the main window (and is freed
    // when there is none).
    void SetList(L* list)
    {
        if (!list)
            return;
        if (!IsRcdrUiThread()) {
            if (!RcdrPostMainWnd(m_listMessage, 0, reinterpret_cast<LPARAM>(list)))
                delete list;
            return;
        }
        if (list != m_list) {
            delete m_list;
            m_list = list;
        }
        NotifyListeners();
    }

    // Takes the heap record. On the UI thread it is copied into the shown list
    // when the index is in it, the listeners are told either way and the
    // record is freed; elsewhere both go to the main window.
    void SetEntry(LONG index, T* record)
    {
        if (!record)
            return;
        if (!IsRcdrUiThread()) {
            if (!RcdrPostMainWnd(m_entryMessage, static_cast<WPARAM>(static_cast<ULONG>(index)),
                                 reinterpret_cast<LPARAM>(record)))
                delete record;
            return;
        }
        m_list->SetEntry(index, *record);
        delete record;
        NotifyListeners();
    }

    void NotifyListeners()
    {
        using Listener = CGenListListener<T, L>;
        for (LObjLinkerNode* p = m_listeners.WalkFirst(); p; p = m_listeners.WalkNext())
            LObjLinker<Listener>::FromNode(p)->OnListChanged(m_list);
    }

    // The shown list (UI thread); never null.
    L* GetList() const { return m_list; }
    LObjLinkerAnchor& GetListeners() { return m_listeners; }

private:
    L* m_list;
    LObjLinkerAnchor m_listeners;
    const UINT m_listMessage;
    const UINT m_entryMessage;
};

using CPrjListManager = CGenListManager<_project_info, CProjectList>;

class CSongListManager : public CGenListManager<_song_info, CSongList> {
public:
    CSongListManager() : CGenListManager(WM_MAINFRM_SONGLIST_READY, WM_MAINFRM_SONG_ENTRY) {}
};

CPrjListManager& GetPrjListManager();
CSongListManager& GetSongListManager();

class CPrjListListener : public CGenListListener<_project_info, CProjectList> {
public:
    CPrjListListener() : CGenListListener(GetPrjListManager()) {}
    void OnListChanged(CProjectList*) override { OnPrjListChanged(); }
    virtual void OnPrjListChanged() {}
};

class CSongListListener : public CGenListListener<_song_info, CSongList> {
public:
    CSongListListener() : CGenListListener(GetSongListManager()) {}
    void OnListChanged(CSongList*) override { OnSongListChanged(); }
    virtual void OnSongListChanged() {}
};

// ---- the shown project list's names (UI thread) ----

// The entry's name without trailing white space; empty outside the list.
LVariString GetPrjName(LONG index);
// Whether an entry's trimmed name is exactly the text.
bool IsPrjNameUsed(LPCSTR name);
// "Project 0001", "Project 0002", ...: the first one not in use; "Project 0999"
// when all are.
void MakeNewPrjName(LVariString& name);

// ---- renames (UI thread) ----

// A changed name (padded or cut to 16 characters) is stored in the shown
// entry, sent as project control 9 and the listeners are told; an unchanged
// name sends nothing. While the lock switch is on only the lock blinks.
void PrjCtrlRenamePrj(LONG index, LPCSTR name, int option);
// The same for a song with project control 15, sent even when unchanged.
void PrjCtrlRenameSong(LONG index, LPCSTR name, int option);
