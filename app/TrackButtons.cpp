/*
 * Turns presses on the strip and side-panel buttons into parameter writes, or into one transport
 * request, and works out what the pan, zoom and solo-clear buttons show. Set-all and solo clear
 * write the tracks one by one while offline, but online they leave the work to the unit. The lit
 * state is read back from values, so a press sets no picture of its own. Column buttons take their
 * track from CurBuildTrack, so they must be built inside CPaneTrkStripSection::BuildStrips.
 */
#include "app/TrackButtons.h"

#include "app/StripValueCtrls.h"
#include "app/TrackStrips.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/TransportCtrl.h"

namespace {

constexpr int kSoloModeLast = 1;
constexpr int kRequestSoloClear = 21;

// A transport request of a side-panel button; none under the lock.
void SendRequest(int code)
{
    // Under the lock the request is dropped without telling the caller, so a press handler still
    // goes on to its base OnPressed.
    if (GetHelmLockManager().IsLocked(true))
        return;
    SendRcdrReqTrans(code);
}

template <class T>
LPane* Transparent(LDataStream& stream, LPane* parent)
{
    LPane* pane = LPaneFactoryOf<T>(stream, parent);
    if (pane)
        pane->SetTransparent(true);
    return pane;
}

// The two-state buttons of the scripts that name their own image: it follows
// the pane's rectangle in the stream, so the base gets none.
class CPaneImgBtn2sVScripted : public LPaneImgBtn2sV {
public:
    CPaneImgBtn2sVScripted(LDataStream& stream, LPane* parent) : LPaneImgBtn2sV(stream, parent, 0)
    {
        // The script must hold the image id first and the mask second: .Op32(172).Op32(0) gives
        // image 172 and mask 0.
        const LONG image = ReadScriptInt32(stream);
        const LONG mask = ReadScriptInt32(stream);
        m_image = LImageDataRef(image, mask);
        SetToggleOnClick(true);
        SetFourFrames(true);
    }
    const LImageDataRef& GetImageRef() const override { return m_image; }

private:
    LImageDataRef m_image;
};

}  // namespace

// ---- play and solo ----------------------------------------------------------------------

void CPaneBtnTrkPlay::OnPressed()
{
    if (GetRcdrOnlineState() == ONLINE_ONLINE)
        CPaneBtnSqrLG::OnPressed();
}

// The strip script is the same for each column, so the number has to be copied here; by the time
// of a press CurBuildTrack rests at the last track.
CPaneBtnTrkSolo::CPaneBtnTrkSolo(LDataStream& stream, LPane* parent)
    : CPaneBtnSqrLY(stream, parent), m_track(CurBuildTrack)
{
}

void CPaneBtnTrkSolo::OnPressed()
{
    if (GetRcdrOnlineState() != ONLINE_ONLINE)
        return;
    CCurPrmRW_Tx& rw = GetTxPrmRW();
    if (rw.GetValue(PRMID_SYS_SOLO_MODE) == kSoloModeLast) {
        // Taken before the loop, which changes the switch it is read from. Pressing track 5 while
        // track 2 is on gives 1, so 5 goes on and 2 off; pressing 5 again gives 0 and leaves no
        // solo on.
        const int now = GetPosition(0) == 0 ? 1 : 0;
        // The guarded set sends only the switches this changes.
        for (int i = 0; i < trkstrip::TRACKS; ++i)
            rw.SetValue(trkstrip::SoloPrm(i), i == m_track ? now : 0);
        LPaneButton::OnPressed();
        return;
    }
    CPaneBtnSqrLY::OnPressed();
}

// ---- monitor pan ------------------------------------------------------------------------

CPaneBtnTrkMonPan::CPaneBtnTrkMonPan(LDataStream& stream, LPane* parent, int xOffset, int value)
    : LPaneImgBtn2sV(stream, parent, IMAGE_ID), m_xOffset(xOffset), m_value(value), m_pan(this)
{
    SetToggleOnClick(true);
    SetFourFrames(true);
    m_pan.SetPrm(PrmKeyOf(trkstrip::PanPrm(CurBuildTrack)));
}

void CPaneBtnTrkMonPan::OnPressed()
{
    // Writes a fixed position (-63, 0 or 63) instead of toggling, so a second press keeps the
    // value. The lamps go by sign: a pan of -20 lights the left button.
    m_pan.SetValue(m_value);
    LPaneButton::OnPressed();
}

void CPaneBtnTrkMonPan::LayoutFrames()
{
    LPaneImgBtn2sV::LayoutFrames();
    // Set after the base layout so that this size stands: the three buttons share one image and
    // each shows a piece 20 wide, together filling the 60 by 18 pane in ParamsScript.
    SetDesignSize(20, 18);
}

LImageData* CPaneBtnTrkMonPan::GetStateImage(CPoint& offset)
{
    LImageData* image = LPaneImgBtn2sV::GetStateImage(offset);
    offset.x += m_xOffset;
    return image;
}

int CPaneBtnTrkMonPan::GetPosition(int)
{
    return IsLit(m_pan.GetValue()) ? 1 : 0;
}

// ---- meter zoom -------------------------------------------------------------------------

CPaneBtnTrkMeterZoom::CPaneBtnTrkMeterZoom(LDataStream& stream, LPane* parent, LONG imageId, int step)
    : LPaneImgBtn2sV(stream, parent, imageId), m_step(step)
{
    SetToggleOnClick(true);
    SetFourFrames(true);
    SetTransparent(true);
}

void CPaneBtnTrkMeterZoom::Toggle()
{
    LValueCtrl* ctrl = GetValueCtrl();
    ctrl->SetPosition(ctrl->GetPosition(0) + m_step);
}

int CPaneBtnTrkMeterZoom::GetPosition(int)
{
    LValueCtrl* ctrl = GetValueCtrl();
    int lo = 0;
    int hi = 0;
    ctrl->GetPosRange(lo, hi);
    const int position = ctrl->GetPosition(0);
    // With the range 0 to 4, zoom in is lit at 4 and zoom out at 0; in between neither is.
    return position == (m_step > 0 ? hi : lo) ? 1 : 0;
}

// ---- set all ----------------------------------------------------------------------------

CPaneBtnSetAll::CPaneBtnSetAll(LDataStream& stream, LPane* parent)
    : LPaneImgBtn(stream, parent, IMAGE_ID), m_row(ReadScriptInt16(stream)), m_request(ReadScriptInt16(stream))
{
}

void CPaneBtnSetAll::OnPressed()
{
    if (GetRcdrOnlineState() == ONLINE_ONLINE) {
        SendRequest(m_request);
        LPaneImgBtn::OnPressed();
        return;
    }
    CCurPrmRW_Tx& rw = GetTxPrmRW();
    // The row goes off only when no eligible track is still off: with 47 on and one off this
    // becomes 1, with 48 on it stays 0. With no eligible track it stays 0 too.
    int value = 0;
    for (int i = 0; i < trkstrip::TRACKS; ++i) {
        if (IsEligible(i) && rw.GetValue(RowPrm(i)) == 0) {
            value = 1;
            break;
        }
    }
    // The rules refuse the tracks that cannot take it.
    for (int i = 0; i < trkstrip::TRACKS; ++i)
        rw.SetValue(RowPrm(i), value);
    LPaneImgBtn::OnPressed();
}

bool CPaneBtnSetAllRec::IsEligible(int track)
{
    // A negative patch means no input. If such a track counted, its refused switch would stay 0,
    // the search in OnPressed would find it at each press, and the row could not be turned off
    // again.
    return GetTxPrmRW().GetValue(trkstrip::InPatchPrm(track)) >= 0;
}

// ---- solo clear -------------------------------------------------------------------------

CPaneBtnSoloClear::AnySolo::AnySolo(LPaneBase* pane) : CPrmListener(pane)
{
    SetPrm(PrmKeyOf(0));
}

void CPaneBtnSoloClear::AnySolo::AttachNotifier(LPrmNotifier* notifier)
{
    DetachBucket();
    if (notifier)
        notifier->AttachToAll(this);
}

bool CPaneBtnSoloClear::AnySolo::Refresh()
{
    LPrmRW* rw = GetPrmRW();
    int any = 0;
    for (int i = 0; i < trkstrip::TRACKS && !any; ++i)
        any = rw->GetValue(trkstrip::SoloPrm(i)) != 0 ? 1 : 0;
    // Compared before the cache is overwritten. A second solo switched on keeps the result at 1,
    // so it reports no change.
    const bool changed = any != GetCachedValue();
    SetCachedValue(any);
    return changed;
}

CPaneBtnSoloClear::CPaneBtnSoloClear(LDataStream& stream, LPane* parent)
    : LPaneImgBtn2sV(stream, parent, IMAGE_ID), m_any(this)
{
    SetToggleOnClick(true);
    SetFourFrames(true);
    SetTransparent(true);
    // Fills the cache that GetPosition reads, so the first paint need not wait for a change.
    m_any.Refresh();
}

void CPaneBtnSoloClear::OnPressed()
{
    if (GetRcdrOnlineState() == ONLINE_ONLINE) {
        SendRequest(kRequestSoloClear);
    } else {
        CCurPrmRW_Tx& rw = GetTxPrmRW();
        for (int i = 0; i < trkstrip::TRACKS; ++i)
            rw.SetValue(trkstrip::SoloPrm(i), 0);
    }
    LPaneButton::OnPressed();
}

// ---- factories --------------------------------------------------------------------------

LPane* SetAllFactory(LDataStream& stream, LPane* parent)
{
    return Transparent<CPaneBtnSetAll>(stream, parent);
}

LPane* SetAllRecFactory(LDataStream& stream, LPane* parent)
{
    return Transparent<CPaneBtnSetAllRec>(stream, parent);
}

LPane* SoloClearFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneBtnSoloClear>(stream, parent);
}

LPane* MeterZoomInFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneBtnTrkMeterZoomIn>(stream, parent);
}

LPane* MeterZoomOutFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneBtnTrkMeterZoomOut>(stream, parent);
}

LPane* MonPanLFactory(LDataStream& stream, LPane* parent)
{
    return Transparent<CPaneBtnTrkMonPanL>(stream, parent);
}

LPane* MonPanCFactory(LDataStream& stream, LPane* parent)
{
    return Transparent<CPaneBtnTrkMonPanC>(stream, parent);
}

LPane* MonPanRFactory(LDataStream& stream, LPane* parent)
{
    return Transparent<CPaneBtnTrkMonPanR>(stream, parent);
}

LPane* TrkPlayFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneBtnTrkPlay>(stream, parent);
}

LPane* TrkSoloFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneBtnTrkSolo>(stream, parent);
}

LPane* ImgBtn2sVFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneImgBtn2sVScripted>(stream, parent);
}
