/*
 * Binds a strip column's controls to parameters while the column is being built: constructors read
 * CurBuildTrack, so it must name the right track before any of these objects is created. Preamp
 * controls go one step further, turning the track's input patch into an offset on the script's
 * base and redoing that whenever the patch changes. A negative patch means no input, which
 * invalidates the offset and hides the preamp box. The name box draws, edits and checks the
 * track's name through one bound listener.
 */
#include "app/StripValueCtrls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/OstrelHelmApp.h"
#include "panes/LGraphPort.h"
#include "panes/LTextFont.h"
#include "recorder/LEDBlink.h"

namespace {

PrmID ReadPrmID(LDataStream& stream)
{
    return static_cast<PrmID>(ReadScriptInt32(stream));
}

}  // namespace

// ---- value controls ---------------------------------------------------------------------

CValueCtrlPrm_Track::CValueCtrlPrm_Track(LDataStream& stream)
{
    const PrmID base = ReadPrmID(stream);
    // The track sits from bit 14 up and is held to 0..63; track 5 adds 0x14000 to the base.
    GetPrmListener().SetPrm(PrmKeyOf(base + ((CurBuildTrack & 63) << 14)));
}

// The order matters: UpdateOfst reads m_patch, so the patch is bound before it, and the base is
// bound again with the offset only once that offset matches the current input.
CValueCtrl_Preamp::CValueCtrl_Preamp(LDataStream& stream) : m_patch(static_cast<LPrmListener*>(&GetPrmListener()))
{
    const PrmID base = ReadPrmID(stream);
    GetPrmListener().SetPrm(PrmKeyOf(base));
    m_patch.SetPrm(PrmKeyOf(trkstrip::InPatchPrm(CurBuildTrack)));
    UpdateOfst();
    GetPrmListener().SetPrm(PrmKeyOf(base), &m_ofst);
}

// Input 45 gives offset 0x4005: group 1 in the upper bits, 5 within its group of 40. Offset 0
// belongs to input 0, so a missing input is expressed by the state and not by a zero. The IsValid
// test tells listeners of the loss once, not at each further negative value.
void CValueCtrl_Preamp::UpdateOfst()
{
    const int in = m_patch.GetValue();
    if (in >= 0) {
        m_ofst.SetOfst(trkstrip::InputOffset(in));
    } else if (m_ofst.IsValid()) {
        m_ofst.SetState(0, false);
        m_ofst.NotifyListeners();
    }
}

void CValueCtrl_Preamp::OnPrmChildChanged(LPrmListener*)
{
    // The offset moves first, so whoever reacts to the change reads the new input's parameter.
    UpdateOfst();
    GetPrmListener().OnPrmChanged();
}

CValueCtrl_PreampGain::CValueCtrl_PreampGain(LDataStream& stream)
    : CValueCtrl_Preamp(stream), m_pad(static_cast<LPrmListener*>(&GetPrmListener()))
{
    // The base constructor has already bound m_patch, which BindPad reads.
    BindPad();
}

void CValueCtrl_PreampGain::BindPad()
{
    const int in = m_patch.GetValue();
    // Without an input the pad names nothing and reads 0: off.
    const PrmID pad = in >= 0 ? trkstrip::PRM_PAD + trkstrip::InputOffset(in) : PRMID_NONE;
    m_pad.ChangePrm(PrmKeyOf(pad));
}

// A gain of 30 stays 30 with the pad off and becomes 10 with it on; CPaGainFormatter prints these
// as -40 and -20.
int CValueCtrl_PreampGain::GetPosition(int index)
{
    const int gain = GetValue(index);
    return m_pad.GetValue() != 0 ? gain - 20 : gain;
}

// Replaces the base version and serves patch and pad alike, without asking which one changed. Both
// the pad and the offset are brought up to date before the change is announced.
void CValueCtrl_PreampGain::OnPrmChildChanged(LPrmListener*)
{
    BindPad();
    UpdateOfst();
    GetPrmListener().OnPrmChanged();
}

// ---- preamp box -------------------------------------------------------------------------

CPaneTrkStripPreampBox::CPaneTrkStripPreampBox(LDataStream& stream, LPane* parent)
    : LPaneImage(stream, parent, IMAGE_ID), m_patch(*this)
{
    // Opaque: copied, not blended.
    if (LImageData* image = GetImageRef().GetImage())
        image->Prepare();
    m_patch.SetPrm(PrmKeyOf(trkstrip::InPatchPrm(CurBuildTrack)));
}

void CPaneTrkStripPreampBox::OnCreated(LDataStream& stream)
{
    LPaneImage::OnCreated(stream);
    UpdateShown();
}

void CPaneTrkStripPreampBox::UpdateShown()
{
    // Input 0 is a real input, so only negative values hide the box.
    Show(m_patch.GetValue() >= 0);
}

void CPaneTrkStripPreampBox::OnHide()
{
    // Nothing of the box may stay in the section's buffer.
    if (LGraphPort* port = GetGraphPort()) {
        LGPFocusDraw focus(port, this, nullptr, true);
        port->FillSolidRect(GetLocalRect(), trkstrip::BACK_COLOR);
    }
}

// ---- gain dial and box ------------------------------------------------------------------

CPaneDialPaGain::CPaneDialPaGain(LDataStream& stream, LPane* parent) : CPaneDialL(stream, parent)
{
    SetTransparent(true);
}

void CPaneDialPaGain::OnValueChanged(int position)
{
    // A negative position hides the dial, yet the value is still passed on to the owner.
    Show(position >= 0);
    LValueCtrlOwner::OnValueChanged(position);
    Redraw();
}

// Position -25 gives "+15", -10 gives "0" and 10 gives "-20". Text that is too long is cut to size
// - 1 characters and still terminated; a size of zero or less leaves the buffer untouched.
void CPaGainFormatter::Format(int position, char* buffer, int size)
{
    if (size <= 0)
        return;
    const long n = -10L - position;
    char text[24];
    std::snprintf(text, sizeof text, n > 0 ? "+%ld" : "%ld", n);
    const size_t length = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

CPaneValueBoxPaGain::CPaneValueBoxPaGain(LDataStream& stream, LPane* parent) : CPaneValueBox(stream, parent)
{
    SetFormatter(&m_format);
}

// ---- name box ---------------------------------------------------------------------------

CPopupEditStyleTrkName::CPopupEditStyleTrkName()
{
    m_windowStyle = 0x50800081;
    m_font = &WinFontArial12.GetFont();
    m_leftMargin = 0;
    m_rightMargin = 0;
    m_extraLineHeight = 6;
    m_textColor = RGB(0, 0, 0);
    m_bkColor = RGB(255, 255, 255);
    m_selectAll = true;
}

CPopupEditStyleTrkName& CPopupEditStyleTrkName::Instance()
{
    // One style shared by the name editors; being static, it outlives the panes that pass its
    // address.
    static CPopupEditStyleTrkName style;
    return style;
}

CPaneTrackName::CPaneTrackName(LDataStream& stream, LPane* parent)
    : LPane(stream, parent),
      LMouseHandler(this),
      LPopupEditOwner(this),
      m_track(CurBuildTrack),
      m_name(trkstrip::NamePrm(CurBuildTrack)),
      m_focus(this)
{
    m_name.SetPane(this);
}

void CPaneTrackName::OnCreated(LDataStream& stream)
{
    LPane::OnCreated(stream);
    m_focus.AttachToView();
}

void CPaneTrackName::Paint(LGraphPort* port)
{
    const CRect rect = GetLocalRect();
    const bool focused = m_focus.GetFocusColumn() == m_track;
    port->FillSolidRect(rect, focused ? trkstrip::FOCUS_COLOR : trkstrip::BACK_COLOR);
    LVariString text(m_name.GetName());
    text.TrimRight();
    port->SetFont(&WinFontArial12);
    port->SetColors(RGB(255, 255, 255), CLR_NONE);
    // Centres the text: in a pane from 0 to 60, a width of 24 starts at 30 - 12 = 18. The padding
    // blanks are trimmed beforehand, or they would push the name to the left.
    port->MoveTo((rect.left + rect.right) / 2 - WinFontArial12.GetTextWidth(text) / 2, 0);
    port->DrawText(text);
}

bool CPaneTrackName::OnLButtonDblClk(UINT, CPoint point)
{
    if (!GetLocalRect().PtInRect(point))
        return false;
    if (GetHelmLockManager().IsLocked(true))
        return false;
    LVariString text(m_name.GetName());
    text.TrimRight();
    auto* editor = new (std::nothrow) LPopupEditCtrl(this, trkstrip::NAME_LENGTH, &CPopupEditStyleTrkName::Instance());
    if (!editor)
        return false;
    // A failed Open leaves the editor with this method, which deletes it; after a successful one
    // it must not be touched here.
    if (!editor->Open(GetPopupEditRect(), nullptr, text, true)) {
        delete editor;
        return false;
    }
    return true;
}

void CPaneTrackName::OnPopupEditCommit(LPopupEditCtrl* editor)
{
    LVariString text;
    editor->GetText(text);
    CommitName(text);
}

bool CPaneTrackName::CommitName(LPCSTR text)
{
    // The text is tried in a temporary name of the same parameter, so refused text never reaches
    // m_name. Null counts as an empty name.
    CVariStringPrmName name(m_name.GetPrmID());
    name = text ? text : "";
    if (!name.CheckChars(GetHostWnd()))
        return false;
    m_name.SetName(name);
    return true;
}
