/*
 * Looks up and renames entries of the shown project and song lists. A rename first passes the lock
 * test, then brings the name into its fixed 16-byte form, writes it into the shown entry, hands a
 * system exclusive message to the online manager's sender and tells the list's listeners. The
 * shown entry therefore changes without waiting for any answer. The lists belong to the two
 * managers, each built on first use.
 */
#include "recorder/GenListManager.h"

#include "midi/LMidiPacket.h"
#include "recorder/LEDBlink.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrSingletons.h"
#include "recorder/RcdrSysEx.h"

CPrjListManager& GetPrjListManager()
{
    RcdrCheckSingletonUse("the project-list manager");
    // The two message numbers are what SetList and SetEntry post under when another thread calls
    // them.
    static CPrjListManager manager(WM_MAINFRM_PRJLIST_READY, WM_MAINFRM_PRJ_ENTRY);
    return manager;
}

CSongListManager& GetSongListManager()
{
    RcdrCheckSingletonUse("the song-list manager");
    static CSongListManager manager;
    return manager;
}

namespace {

// The 16 name bytes of an entry as text, trailing white space removed.
LVariString TrimmedName(const std::int8_t (&name)[RCDR_NAME_LENGTH])
{
    LVariString text;
    text.AppendN(reinterpret_cast<LPCSTR>(name), RCDR_NAME_LENGTH);
    text.TrimRight();
    return text;
}

// The name as the unit keeps it: 16 characters, blank-padded, cut at 16.
void FixedName(LPCSTR name, std::int8_t (&out)[RCDR_NAME_LENGTH])
{
    // Once the terminator is met the flag stays set, so nothing behind it is read and the rest
    // becomes blanks: "Kick" gives 4 letters and 12 blanks. A null name gives 16 blanks. The
    // result has no terminating zero.
    bool ended = name == nullptr;
    for (int i = 0; i < RCDR_NAME_LENGTH; ++i) {
        if (!ended && name[i] == '\0')
            ended = true;
        out[i] = static_cast<std::int8_t>(ended ? ' ' : name[i]);
    }
}

void SendPrjCtrl(CVariDataSysExPrjCtrl& msg)
{
    if (msg.IsEmpty())
        return;
    LMidiPacketSysEx packet(msg);
    GetOnlineManager().GetSenderHandler().OnSysEx(packet);
}

}  // namespace

LVariString GetPrjName(LONG index)
{
    const _project_info* entry = GetPrjListManager().GetList()->GetEntry(index);
    return entry ? TrimmedName(entry->name) : LVariString();
}

// The text is compared as given, so one with trailing blanks matches no entry.
bool IsPrjNameUsed(LPCSTR name)
{
    const CProjectList* list = GetPrjListManager().GetList();
    for (LONG i = 0; i < list->GetCount(); ++i)
        if (TrimmedName(list->GetEntry(i)->name) == (name ? name : ""))
            return true;
    return false;
}

void MakeNewPrjName(LVariString& name)
{
    for (int n = 1; n <= 999; ++n) {
        name.Format("Project %04d", n);
        if (!IsPrjNameUsed(name))
            return;
    }
}

void PrjCtrlRenamePrj(LONG index, LPCSTR name, int option)
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    CPrjListManager& manager = GetPrjListManager();
    _project_info* entry = manager.GetList()->GetEntry(index);
    if (!entry)
        return;
    std::int8_t fixed[RCDR_NAME_LENGTH];
    FixedName(name, fixed);
    // The padded form is compared, so adding blanks to the end of a blank-padded name counts as no
    // change.
    if (std::memcmp(fixed, entry->name, sizeof fixed) == 0)
        return;
    std::memcpy(entry->name, fixed, sizeof fixed);
    CVariDataSysExPrjCtrl msg = MakePrjCtrlRenamePrj(index, reinterpret_cast<LPCSTR>(fixed), option);
    SendPrjCtrl(msg);
    manager.NotifyListeners();
}

void PrjCtrlRenameSong(LONG index, LPCSTR name, int option)
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    CSongListManager& manager = GetSongListManager();
    _song_info* entry = manager.GetList()->GetEntry(index);
    if (!entry)
        return;
    std::int8_t fixed[RCDR_NAME_LENGTH];
    FixedName(name, fixed);
    std::memcpy(entry->name, fixed, sizeof fixed);
    CVariDataSysExPrjCtrl msg = MakePrjCtrlRenameSong(index, reinterpret_cast<LPCSTR>(fixed), option);
    SendPrjCtrl(msg);
    manager.NotifyListeners();
}
