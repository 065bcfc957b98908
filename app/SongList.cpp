#include "app/SongList.h"

#include "app/AppEntries.h"
#include "recorder/LEDBlink.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/TransportCtrl.h"
#include "midi/LMidiPacket.h"

namespace {

constexpr int PROGRESS_TIMEOUT_TICKS = 300;

CWnd* OwnerOf(LWindow* window) { return window ? window->GetOwnerWnd() : nullptr; }

}  // namespace

// ---- frame ------------------------------------------------------------------------------

CPaneSongListFrame::CPaneSongListFrame(LDataStream& stream, LPane* parent) : LPane(stream, parent)
{
    SetId(OWN_ID);
    SetRszFollow(&g_rszStretchX);
}

void CPaneSongListFrame::Paint(LGraphPort* port)
{
    if (LImageData* corner = m_corner.GetImage())
        corner->DrawAt(port, CPoint(GetWidth() - corner->GetWidth(), GetHeight() - corner->GetHeight()));
}

// ---- closer -----------------------------------------------------------------------------

void CWinCloserBySongList::OnSongListChanged()
{
    // Closing deletes this closer: nothing may follow.
    if (m_target)
        m_target->Close();
}

// ---- progress dialogs ---------------------------------------------------------------------

CDlgProgressSongLoad::CDlgProgressSongLoad(LWindow* parent, int row, int option)
    : CDlgProgressPrjCtrl(parent), m_row(row), m_option(option)
{
    m_command = PRJCTRL_LOAD_SONG;
    m_failureText = "Load song failed.\t";
    m_timeoutCount = PROGRESS_TIMEOUT_TICKS;
}

BOOL CDlgProgressSongLoad::OnInitDialog()
{
    CDlgProgressPrjCtrl::OnInitDialog();
    PrjCtrlLoadSong(m_row, m_option);
    return TRUE;
}

CDlgProgressSongDelete::CDlgProgressSongDelete(LWindow* parent, int row) : CDlgProgressPrjCtrl(parent), m_row(row)
{
    m_command = PRJCTRL_DELETE_SONG;
    m_failureText = "Delete song failed.\t";
    m_timeoutCount = PROGRESS_TIMEOUT_TICKS;
}

BOOL CDlgProgressSongDelete::OnInitDialog()
{
    CDlgProgressPrjCtrl::OnInitDialog();
    PrjCtrlDeleteSong(m_row);
    return TRUE;
}

CDlgProgressSongName::CDlgProgressSongName(LWindow* parent, int row, LPCSTR name, int option)
    : CDlgProgressPrjCtrl(parent), m_row(row), m_name(name), m_option(option)
{
    m_command = PRJCTRL_RENAME_SONG;
    m_failureText = "Song name change failed.\t";
    m_timeoutCount = PROGRESS_TIMEOUT_TICKS;
}

BOOL CDlgProgressSongName::OnInitDialog()
{
    CDlgProgressPrjCtrl::OnInitDialog();
    PrjCtrlRenameSong(m_row, m_name.GetText(), m_option);
    return TRUE;
}

CDlgProgressSongMove::CDlgProgressSongMove() : CDlgProgressPrjCtrl(nullptr)
{
    m_command = PRJCTRL_MOVE_SONG;
    m_timeoutCount = PROGRESS_TIMEOUT_TICKS;
}

// ---- rows -------------------------------------------------------------------------------

LVariString GetSongName(LONG row)
{
    LVariString name;
    const _song_info* entry = GetSongListManager().GetList()->GetEntry(row);
    if (!entry)
        return name;
    char text[sizeof entry->name + 1] = {};
    for (size_t i = 0; i < sizeof entry->name && entry->name[i] != 0; ++i)
        text[i] = static_cast<char>(entry->name[i]);
    name = text;
    name.TrimRight();
    return name;
}

bool IsLoadedSong(LONG row) { return row >= 0 && GetTxPrmRW().GetValue(PRMID_SONG_CURRENT) == row; }

// ---- flows ------------------------------------------------------------------------------

void ConfirmSongLoad(LWindow* over, LONG row, int requestCode)
{
    const bool reload = IsLoadedSong(row);
    const LVariString name = GetSongName(row);
    auto* box = new CDlgConfirmLoad(reload, name.GetText(), over, WM_MAINFRM_LOAD_SONG, row);
    if (requestCode >= 0)
        box->m_action.Set(OwnerOf(over), WM_MAINFRM_REMOTE_REQUEST, static_cast<WPARAM>(requestCode), 0);
    box->SetCloser(new CWinCloserBySongList(box));
    box->CreateAndShow();
}

void ConfirmSongDelete(LWindow* over, LONG row)
{
    const LVariString name = GetSongName(row);
    auto* box = new CDlgConfirmDelete(name.GetText(), over, WM_MAINFRM_DELETE_SONG, row);
    box->SetCloser(new CWinCloserBySongList(box));
    box->CreateAndShow();
}

void LoadSongStep(int step, LONG row)
{
    LWindow* main = AppMainWindow();
    if (step == -1) {
        // The row rides along: the same closer keeps it from naming another song.
        auto* box = new CDlgConfirmSaveSong(main, WM_MAINFRM_LOAD_SONG, row);
        box->SetCloser(new CWinCloserBySongList(box));
        CDlgConfirmSave::ShowIfEdited(box);
        return;
    }
    if (step == 0 || step == 1)
        (new CDlgProgressSongLoad(main, static_cast<int>(row), step))->CreateAndShow();
}

void DeleteSongConfirmed(LONG row) { (new CDlgProgressSongDelete(AppMainWindow(), static_cast<int>(row)))->CreateAndShow(); }

void RenameSong(CWnd* owner, LONG row, LPCSTR text)
{
    const LVariString old = GetSongName(row);
    CVariStringPrmName name(PRMID_SONG_NAME);
    name = text ? text : "";
    if (!name.CheckChars(owner))
        return;
    if (name == old)
        return;
    if (GetOnlineManager().IsOnline())
        (new CDlgProgressSongName(AppMainWindow(), static_cast<int>(row), name.GetText(), 0))->CreateAndShow();
    else
        PrjCtrlRenameSong(row, name.GetText(), 0);
}

void SendSongMove(int destination, int source)
{
    CVariDataSysExPrjCtrl msg(PRJCTRL_MOVE_SONG);
    const BYTE ops[6] = {static_cast<BYTE>((destination >> 7) & 0x7F), static_cast<BYTE>(destination & 0x7F), 0, 0,
                         static_cast<BYTE>((source >> 7) & 0x7F), static_cast<BYTE>(source & 0x7F)};
    msg.AppendBytes(ops, 6);
    msg.AppendChecksum();
    LMidiPacketSysEx packet(msg);
    GetTxMidiHandler().OnSysEx(packet);
}

void SelectSongRelative(int step)
{
    const LONG state = GetTransportCtrl().GetTransportState();
    if (state == TRNS_PLAYREC_BLINK || state == TRNS_REC_BLINK || state == TRNS_REC)
        return;
    const int code = step < 0 ? RCDR_REQ_TRANS_SONG_PREV : RCDR_REQ_TRANS_SONG_NEXT;
    const int mode = GetTxPrmRW().GetValue(PRMID_PRJ_PLAY_MODE);
    if (mode == 2 || mode == 3 || mode == 6) {
        SendRcdrReqTrans(code);
        return;
    }
    const LONG target = GetTxPrmRW().GetValue(PRMID_SONG_CURRENT) + step;
    if (target >= 0 && target < GetSongListManager().GetList()->GetCount())
        ConfirmSongLoad(AppMainWindow(), target, code);
}

void InstallSongListEntries()
{
    AppEntries().loadSong = [](int step, int song) { LoadSongStep(step, song); };
    AppEntries().deleteSong = [](int song) { DeleteSongConfirmed(song); };
}
