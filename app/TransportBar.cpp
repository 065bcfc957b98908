/*
 * Lays out the transport bar from one pane script and connects its buttons, lamps and time display
 * to the recorder. Presses mostly leave as requests, while the pictures are worked out at paint
 * time from status parameters and manager states, with blink callbacks asking for a repaint only
 * while a lamp blinks. The time pane holds the time on show and a separate editor: transport
 * updates flow into both, but the editor's value is left alone during typing. A time entered or
 * stepped goes to the transport, and the display follows when the transport reports it back.
 */
#include "app/TransportBar.h"

#include <algorithm>
#include <cstdio>

#include "app/SongList.h"
#include "app/TimeBar.h"
#include "panes/LDataStreamPane.h"
#include "panes/LGraphPort.h"
#include "panes/LPaneRoot.h"
#include "recorder/RcdrPrmRW.h"

namespace {

const LPaneRszFollowFit g_rszTransportFrm(0x12);

template <class T>
LPane* TransparentFactory(LDataStream& stream, LPane* parent)
{
    LPane* pane = LPaneFactoryOf<T>(stream, parent);
    if (pane)
        pane->SetTransparent(true);   // the skin's buttons carry alpha
    return pane;
}

// The operand order must match the constructors: the base button reads its part of the stream
// first, and CPaneBtnRcdrReqTrans then takes the 16-bit request code, so the code has to come
// last.
LPaneScriptBuilder& ReqTrans(LPaneScriptBuilder& s, int x, LONG image, int code)
{
    return s.Create(&TransparentFactory<CPaneBtnRcdrReqTrans>, x, 0, 0, 0).Op32(image).Op32(0).Op16(code);
}

}  // namespace

// ---- frame ------------------------------------------------------------------------------

CPaneTransportFrm::CPaneTransportFrm(LDataStream& stream, LPane* parent) : LPane(stream, parent)
{
    SetRszFollow(&g_rszTransportFrm);
}

// The script is built on the first call and the same bytes serve later calls. Each Children needs
// its End, and one further End closes the outermost list, which is why the builder finishes with
// two in a row.
const BYTE* CPaneTransportFrm::Script()
{
    static const LPaneScriptBuilder* script = [] {
        auto* s = new LPaneScriptBuilder;   // panes keep no pointer into it, but it lives for the run
        s->Create(&LPaneFactoryOf<LPane>, 15, 1, 938, -1).Transparent().RszFollow(&g_rszCenterX);
        s->Children();
        s->Create(&TransparentFactory<CPaneBtnOnline>, 0, 0, 0, 0);
        s->Create(&TransparentFactory<CPaneBtnHelmLock>, 81, 0, 0, 0);
        ReqTrans(*s, 129, 163, RCDR_REQ_TRANS_TO_START);
        ReqTrans(*s, 170, 162, RCDR_REQ_TRANS_TO_END);
        ReqTrans(*s, 210, 164, RCDR_REQ_TRANS_SET);
        ReqTrans(*s, 250, 161, RCDR_REQ_TRANS_CLEAR);
        s->Create(&TransparentFactory<CPaneTrnsPlayMode>, 290, 0, 0, 0);
        s->Create(&TransparentFactory<CPaneSyncSrc>, 369, 3, 0, 0);
        s->Create(&TransparentFactory<CPanePlayTime>, 411, 1, 0, 0);
        s->Create(&LPaneFactoryOf<CPaneTimeTracker>, 369, 23, 204, 7);
        s->Children()
            .Create(&TransparentFactory<CPaneMarkerFlags>, 0, 0, 0, 0)
            .Create(&LPaneFactoryOf<CPaneTimeBar>, 0, 5, 200, 2)
            .End();
        s->Create(&TransparentFactory<CPaneMarkerInfo>, 368, 31, 0, 0);
        s->Create(&TransparentFactory<CPaneBtnTrnsAB>, 623, 0, 0, 0);
        ReqTrans(*s, 660, 159, RCDR_REQ_TRANS_CALL);
        s->Create(&TransparentFactory<CPaneBtnTrnsSongPrev>, 696, 0, 0, 0);
        s->Create(&TransparentFactory<CPaneBtnTrnsSongNext>, 732, 0, 0, 0);
        s->Create(&TransparentFactory<CPaneBtnTrnsStop>, 768, 0, 0, 0);
        s->Create(&TransparentFactory<CPaneBtnTrnsPlay>, 809, 0, 0, 0);
        s->Create(&TransparentFactory<CPaneBtnTrnsRec>, 855, 0, 0, 0);
        s->Create(&TransparentFactory<CPaneBtnTrnsPreview>, 901, 0, 0, 0);
        s->End();
        s->End();
        return s;
    }();
    return script->GetBytes();
}

// The child panes are made here and not in the constructor, so the frame is fully constructed
// before it becomes their parent.
void CPaneTransportFrm::OnCreated(LDataStream& stream)
{
    LPane::OnCreated(stream);
    LDataStreamPane::BuildPanes(Script(), this);
}

void CPaneTransportFrm::Paint(LGraphPort* port)
{
    LImageData* image = m_bitmap.GetImage();
    if (!image)
        return;
    LGPDrawImage3H(port, image, image->GetImageRect(), GetLocalRect());
}

// ---- Online and lock ----------------------------------------------------------------------

CPaneBtnOnline::CPaneBtnOnline(LDataStream& stream, LPane* parent)
    : LPaneImgBtn2sV(stream, parent, IMAGE_ID), COnlineStateListener(static_cast<LPane*>(this))
{
}

// Opening is tested first, so the lamp blinks with the LED phase for as long as that lasts,
// whatever IsOnline says; after that it is steadily on or off.
int CPaneBtnOnline::GetPosition(int)
{
    if (GetOnlineManager().IsOpening())
        return GetLEDState() ? 1 : 0;
    return GetOnlineManager().IsOnline() ? 1 : 0;
}

void CPaneBtnOnline::Toggle() { GetOnlineManager().OnOnlineCmd(); }

// Outside opening, GetPosition does not depend on the LED phase, so a tick would repaint the same
// picture.
void CPaneBtnOnline::OnLEDBlink()
{
    if (GetOnlineManager().IsOpening())
        RedrawLater();
}

CPaneBtnHelmLock::CPaneBtnHelmLock(LDataStream& stream, LPane* parent)
    : LPaneImgBtn2sV(stream, parent, IMAGE_ID), CLEDBlinkListener(&GetHelmLockManager())
{
}

int CPaneBtnHelmLock::GetPosition(int) { return m_lock.GetValue() != 0 ? 1 : 0; }

// Bit 0 is the press and bit 1 the lock manager's LED, giving four pictures: pressed with the LED
// lit is 1 + 2 = 3.
int CPaneBtnHelmLock::GetStateIndex() { return (IsPressed() ? 1 : 0) + (GetHelmLockManager().GetLEDState() ? 2 : 0); }

void CPaneBtnHelmLock::Toggle() { m_lock.SetValue(m_lock.GetValue() != 0 ? 0 : 1); }

// ---- request buttons and play mode ------------------------------------------------------------

CPaneBtnRcdrReqTrans::CPaneBtnRcdrReqTrans(LDataStream& stream, LPane* parent)
    : LPaneImgBtn(stream, parent), m_code(ReadScriptInt16(stream))
{
}

void CPaneBtnRcdrReqTrans::OnPressed() { SendRcdrReqTrans(m_code); }

CPaneTrnsPlayMode::CPaneTrnsPlayMode(LDataStream& stream, LPane* parent)
    : LPaneImgBtn(stream, parent, IMAGE_ID), m_mode(static_cast<LPane*>(this))
{
    m_mode.SetPrm(PrmKeyOf(PRMID_PRJ_PLAY_MODE));
}

// The image stacks its frames vertically, so the pane is one frame high; GetStateImage uses the
// same division to find a frame.
void CPaneTrnsPlayMode::LayoutFrames() { SetDesignSize(ImageWidth(), ImageHeight() / FRAMES); }

// Each mode owns two neighbouring frames, released then pressed: mode 2 while pressed is 2 * 2 + 1
// = 5.
int CPaneTrnsPlayMode::GetStateIndex() { return m_mode.GetValue() * 2 + (IsPressed() ? 1 : 0); }

LImageData* CPaneTrnsPlayMode::GetStateImage(CPoint& offset)
{
    // The clamp keeps a mode value outside the image's frames from selecting pixels beyond the
    // strip.
    const int index = std::clamp(GetStateIndex(), 0, FRAMES - 1);
    offset.y += index * (ImageHeight() / FRAMES);
    return GetImageRef().GetImage();
}

// Steps by one and wraps at the top: with a range of 0 to 2, mode 1 gives 2 and mode 2 gives 0.
int CPaneTrnsPlayMode::NextMode(int mode, int minimum, int maximum)
{
    const int next = mode + 1;
    return next > maximum ? minimum : next;
}

// m_mode is only read here. The next mode leaves as a request, and the picture changes once the
// parameter itself does.
void CPaneTrnsPlayMode::OnClicked()
{
    int minimum = 0, maximum = 0;
    m_mode.GetRange(minimum, maximum);
    SendRcdrReqTransValue(RCDR_REQ_TRANS_PLAY_MODE, NextMode(m_mode.GetValue(), minimum, maximum));
}

// ---- song step ----------------------------------------------------------------------------

void CPaneBtnTrnsSongPrev::OnPressed()
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    // Away from the song's start the button returns to the top; only at position 0 does it step to
    // the previous song. Going back a song from the middle therefore takes two presses.
    if (GetTransportCtrl().GetSongPosition() != 0)
        SendRcdrReqTrans(RCDR_REQ_TRANS_SONG_TOP);
    else
        SelectSongRelative(-1);
}

void CPaneBtnTrnsSongNext::OnPressed()
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    SelectSongRelative(+1);
}

// ---- lamps --------------------------------------------------------------------------------

CPaneBtnTrnsAB::CPaneBtnTrnsAB(LDataStream& stream, LPane* parent)
    : CPaneBtnTrnsLamp(stream, parent, IMAGE_ID), m_status(static_cast<LPane*>(this))
{
    m_status.SetPrm(PrmKeyOf(PRMID_ST_AB_STATE));
}

// State 1 blinks with the LED phase, state 2 is steadily lit, and other values are dark.
// OnLEDBlink tests for the same state 1, so the two must change together.
int CPaneBtnTrnsAB::GetPosition(int)
{
    switch (m_status.GetValue()) {
    case 1:
        return GetLEDState() ? 1 : 0;
    case 2:
        return 1;
    default:
        return 0;
    }
}

void CPaneBtnTrnsAB::OnLEDBlink()
{
    if (m_status.GetValue() == 1)
        RedrawLater();
}

CPaneBtnTrnsPlay::CPaneBtnTrnsPlay(LDataStream& stream, LPane* parent, LONG imageId)
    : CPaneBtnTrnsLamp(stream, parent, imageId), CTransportListener(static_cast<LPane*>(this))
{
}

// The blink case here and the test in OnLEDBlink belong together: a lamp state that blinks here
// without being tested there would get no repaint from the tick.
int CPaneBtnTrnsPlay::GetPosition(int)
{
    switch (GetLamp()) {
    case TRNS_LED_ON:
        return 1;
    case TRNS_LED_BLINK:
        return GetLEDState() ? 1 : 0;
    default:
        return 0;
    }
}

void CPaneBtnTrnsPlay::OnLEDBlink()
{
    if (GetLamp() == TRNS_LED_BLINK)
        RedrawLater();
}

CPaneBtnTrnsPreview::CPaneBtnTrnsPreview(LDataStream& stream, LPane* parent)
    : CPaneBtnTrnsLamp(stream, parent, IMAGE_ID), m_status(static_cast<LPane*>(this))
{
    m_status.SetPrm(PrmKeyOf(PRMID_ST_PREVIEW));
}

int CPaneBtnTrnsPreview::GetPosition(int) { return m_status.GetValue() != 0 ? 1 : 0; }

void CPaneBtnTrnsPreview::OnCaptureStart(UINT flags, CPoint pressPoint)
{
    CPaneBtnTrnsLamp::OnCaptureStart(flags, pressPoint);
    // Refused under the lock: then nothing went out that needs its end.
    m_held = !GetHelmLockManager().IsLocked(false);
    // The request goes out whatever m_held says; the flag only decides whether a cancelled capture
    // has to send the matching end.
    SendRcdrReqTrans(RCDR_REQ_TRANS_PREVIEW_ON);
}

// A normal release sends the end without asking m_held. Clearing the flag first means a cancel
// arriving afterwards does not send it again.
void CPaneBtnTrnsPreview::OnCaptureRelease(UINT flags, CPoint point)
{
    CPaneBtnTrnsLamp::OnCaptureRelease(flags, point);
    m_held = false;
    SendRcdrReqTrans(RCDR_REQ_TRANS_PREVIEW_OFF);
}

// Covers a capture that ends without a release, so that a preview that was started does not keep
// running. A press made under the lock, or one already ended, sends nothing.
void CPaneBtnTrnsPreview::OnCaptureCancel()
{
    CPaneBtnTrnsLamp::OnCaptureCancel();
    if (!m_held)
        return;
    m_held = false;
    SendRcdrReqTrans(RCDR_REQ_TRANS_PREVIEW_OFF);
}

// ---- sync source --------------------------------------------------------------------------

CPaneSyncSrc::CPaneSyncSrc(LDataStream& stream, LPane* parent)
    : LPane(stream, parent), m_source(static_cast<LPane*>(this)), m_online(static_cast<LPane*>(this))
{
    SetTransparent(true);
    m_source.SetPrm(PrmKeyOf(PRMID_PRJ_TC_SRC));
    const CSize frame = m_image.GetFrameSize();
    SetDesignSize(frame.cx, frame.cy);
}

// While offline nothing is drawn; otherwise the source value itself is the frame number.
void CPaneSyncSrc::Paint(LGraphPort* port)
{
    if (!GetOnlineManager().IsOnline())
        return;
    m_image.DrawFrame(port, m_source.GetValue());
}

// ---- play time ----------------------------------------------------------------------------

DWORD CPlayTimeEditor::GetTicks() { return m_pane->GetShownTicks(); }

void CPlayTimeEditor::OnTextChanged() { m_pane->RedrawLater(); }

void CPlayTimeEditor::OnCursorMoved() { m_pane->RedrawLater(); }

// Sends the new value straight to the transport without touching m_shown, so outside text editing
// the pane keeps the old time until the transport reports the new one.
void CPlayTimeEditor::OnValueChanged() { TrnsLocate(GetValueTicks()); }

CPanePlayTime::CPanePlayTime(LDataStream& stream, LPane* parent)
    : LPaneImage(stream, parent, IMAGE_ID), LCursor(this), LMouseHandler(this), m_shown(GetSongStartHmsf())
{
    // The digit strip holds 0 to 9 side by side in equal cells, so a tenth of its width is one
    // digit.
    if (const LImageData* digits = m_lit.GetImage()) {
        m_digitWidth = digits->GetWidth() / 10;
        m_digitHeight = digits->GetHeight();
    }
    // The song start goes in before the ticks, the order also kept when the editor is reloaded
    // later.
    m_editor.SetSongStart(GetTransportCtrl().GetSongStart());
    m_editor.SetTicks(GetShownTicks(), false);
}

DWORD CPanePlayTime::GetShownTicks() const { return GetSongTicks(m_shown); }

namespace {

// "hh:mm:ss.ff" as Paint shows it; false when that is not 11 characters.
bool ShownText(const _tc_hmsf& tc, char (&text)[32])
{
    // The two-digit widths are minimums: 100 hours would give 12 characters and a false result.
    // The buffer is still filled and terminated then, which Paint relies on, as it ignores the
    // result.
    const int n = std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", static_cast<int>(tc.hours),
                                static_cast<int>(tc.minutes), static_cast<int>(tc.seconds),
                                static_cast<int>(tc.frames));
    return n == 11;
}

}  // namespace

bool CPanePlayTime::ChangedDigits(const _tc_hmsf& from, const _tc_hmsf& to, CRect* rect) const
{
    char a[32], b[32];
    if (!ShownText(from, a) || !ShownText(to, b))
        return false;
    CRect out;
    for (int i = 0; i < 11; ++i) {
        if (a[i] == b[i])
            continue;
        const CRect digit = DigitRect(i);
        out.UnionRect(&out, &digit);
    }
    *rect = out;
    return !out.IsRectEmpty();
}

CRect CPanePlayTime::DigitRect(int index) const
{
    return CRect(CHAR_X[index] + 1, 1, CHAR_X[index] + 1 + m_digitWidth, 1 + m_digitHeight);
}

// Finds the first digit whose right edge is at or beyond x, then halves its index to get the
// field. For x = 50 the edge is 58, index 3, so field 1, the minutes; past 105 the index stays 7,
// giving field 3, the frames. Callers double the field to reach its first digit.
int CPanePlayTime::FieldAt(LONG x)
{
    static constexpr LONG RIGHT_EDGE[7] = {12, 27, 43, 58, 74, 89, 105};
    int digit = 7;
    for (int i = 0; i < 7; ++i) {
        if (RIGHT_EDGE[i] >= x) {
            digit = i;
            break;
        }
    }
    return std::min(digit / 2, 3);
}

void CPanePlayTime::OnTransportTimeChanged()
{
    m_editor.SetSongStart(GetTransportCtrl().GetSongStart());
    const _tc_hmsf now = GetTransportCtrl().GetCurrentTc();
    if (CompareTcHmsf(now, m_shown) != 0) {
        // The old time has to be saved before m_shown is overwritten, because ChangedDigits needs
        // both.
        const _tc_hmsf old = m_shown;
        CopyTcHmsf(m_shown, now);
        // At the MTC rate mostly the frames change: only the changed digits
        // are drawn again, the rest of the pane keeps its pixels.
        CRect changed;
        // While editing, Paint shows the typed text and not m_shown, so a rectangle worked out
        // from the two times would not describe what is on screen.
        if (!m_editor.IsEditing() && ChangedDigits(old, m_shown, &changed))
            RedrawRectLater(changed);
        else
            RedrawLater();
    }
    // Stands outside the comparison so that a changed song start alone also reloads the ticks.
    // During editing it is skipped, or a running transport would overwrite what is being typed.
    if (!m_editor.IsEditing())
        m_editor.SetTicks(GetShownTicks(), false);
}

bool CPanePlayTime::IsSelectable() const
{
    // When offline the lock is not asked at all, because the first test already fails.
    return GetOnlineManager().IsOnline() && !GetHelmLockManager().IsLocked(m_mayBlinkRefusal != 0);
}

// With the flag at 0, an IsSelectable call made during the recheck passes false to the lock,
// unlike one caused by the user. The flag must return to 1 afterwards, or later refusals would
// stay silent too.
void CPanePlayTime::RecheckSelectable()
{
    m_mayBlinkRefusal = 0;
    CheckSelectable();
    m_mayBlinkRefusal = 1;
}

bool CPanePlayTime::IsCurrent() const { return GetGroup() && GetGroup()->GetCurrent() == this; }

void CPanePlayTime::ClearRootCursors()
{
    if (LPaneRoot* root = LPaneImage::GetRoot())
        root->ClearCursors();
}

void CPanePlayTime::OnCursorChanged()
{
    // Losing the focus ends the edit without locating; only Enter turns typed text into a
    // position.
    if (!HasFocus())
        m_editor.EndEdit();
    LCursor::OnCursorChanged();
}

bool CPanePlayTime::OnKeyDown(LONG& key)
{
    switch (GetKeyCode(key)) {
    case LKEY_ENTER:
        if (m_editor.IsEditing()) {
            // The text is parsed before the cursors are cleared, since losing the focus ends the
            // edit. It is read against the current song start, and text that does not parse leaves
            // the transport where it is, though the focus is still given up.
            CTimeCodeCurSong typed;
            typed.SetSongStart(GetTransportCtrl().GetSongStart());
            if (typed.ParseHmsf(m_editor.GetText().GetText()))
                TrnsLocate(typed.GetTicks());
        }
        ClearRootCursors();
        return true;
    case LKEY_ESCAPE:
        ClearRootCursors();
        return true;
    default:
        return m_editor.ProcessKey(key);
    }
}

bool CPanePlayTime::OnMouseWheel(CPoint, int, double notches)
{
    // Without the focus the wheel is reported as not handled, so turning it over the pane cannot
    // move the transport by accident.
    if (!HasFocus())
        return false;
    m_editor.Step(notches);
    return true;
}

bool CPanePlayTime::OnMouseWheel(UINT, CPoint point, int axis, double notches)
{
    return OnMouseWheel(point, axis, notches);
}

// A single click only moves the cursor between fields of a pane that is already current; taking
// the focus needs the double click below.
bool CPanePlayTime::OnLButtonDown(UINT, CPoint point)
{
    if (!IsCurrent())
        return false;
    m_editor.SetCursor(FieldAt(point.x) * 2, true, false);
    return true;
}

bool CPanePlayTime::OnLButtonDblClk(UINT, CPoint point)
{
    m_editor.SetCursor(FieldAt(point.x) * 2, true, false);
    // The editor is reloaded with the shown time only when the pane was not current, so a double
    // click during an edit does not replace the typed text.
    if (!IsCurrent()) {
        m_editor.SetSongStart(GetTransportCtrl().GetSongStart());
        m_editor.SetTicks(GetShownTicks(), false);
        if (LPaneRoot* root = LPaneImage::GetRoot())
            root->SetFocusCursor(this);
    }
    return true;
}

bool CPanePlayTime::OnRButtonDown(UINT, CPoint)
{
    if (IsCurrent())
        ClearRootCursors();
    return true;
}

// Draws in layers: the image, then the highlight of the cursor's field, then the digits, which
// would be covered if the highlight came later.
void CPanePlayTime::Paint(LGraphPort* port)
{
    LPaneImage::Paint(port);
    int editedChar = -1;
    if (HasFocus()) {
        int start = 0, length = 0;
        m_editor.GetCursorField(start, length);
        // The cursor counts digits only, while CHAR_X and the text also count the separators, so
        // the position has to be converted before it is used as an index.
        const int first = CTimeCodeEditor::CharIndexOfCursor(start);
        const CRect field(CHAR_X[first], 0, CHAR_X[first] + 26, GetHeight());
        if (m_editor.IsEditing()) {
            port->FillSolidRect(field, EDIT_COLOR);
            editedChar = first;
        } else {
            port->FillSolidRect(field, FOCUS_COLOR);
        }
    }
    char text[32];
    if (m_editor.IsEditing())
        std::snprintf(text, sizeof text, "%s", m_editor.GetText().GetText());
    else
        ShownText(m_shown, text);
    // The typed text may be shorter than 11 characters, hence the stop at the terminator.
    // Separators are skipped because the strips contain digits only.
    for (int i = 0; i < 11 && text[i]; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            continue;
        // Only the two digits of the field being edited use the dark strip. With focus but no
        // edit, editedChar is still -1 and the lit strip is used throughout.
        const bool edited = editedChar >= 0 && (i == editedChar || i == editedChar + 1);
        LImageData* digits = edited ? m_dark.GetImage() : m_lit.GetImage();
        if (!digits)
            continue;
        const CRect dst = DigitRect(i);
        // Picks the cell by the digit's value: a 7 starts seven digit widths into the strip.
        const CPoint src((c - '0') * m_digitWidth, 0);
        digits->Draw(port, &dst, &src);
    }
}
