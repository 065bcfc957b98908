// The transport bar at the bottom of the main window: Online and lock,
// locate and marker buttons, play mode, the sync-source lamp, the play time
// (also a time-code entry for locating), the song-position panes and the
// A-B, song step, stop, play, record and preview buttons. Every lamp shows
// what the unit (or the lock switch) reports, never the click. UI thread only.
#pragma once

#include "app/TimeCodeEdit.h"
#include "panes/LCursor.h"
#include "panes/LPaneStd.h"
#include "recorder/LEDBlink.h"
#include "recorder/OnlineManager.h"
#include "recorder/TransportCtrl.h"

// The strip itself: bitmap 130 stretched in three parts; builds the bar's
// buttons as its children.
class CPaneTransportFrm : public LPane {
public:
    static constexpr LONG BITMAP_ID = 130;

    CPaneTransportFrm(LDataStream& stream, LPane* parent);
    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;

    static const BYTE* Script();

private:
    LImageDataRef m_bitmap{BITMAP_ID, 0};
};

// Lit online, blinking while the connection opens; a click runs the
// Online/Offline command.
class CPaneBtnOnline : public LPaneImgBtn2sV, public CLEDBlinkListener, public COnlineStateListener {
public:
    static constexpr LONG IMAGE_ID = 147;

    CPaneBtnOnline(LDataStream& stream, LPane* parent);
    int GetPosition(int index) override;
    void Toggle() override;
    void OnLEDBlink() override;
};

// The lock switch: a click toggles it; the lamp is the lock manager's.
class CPaneBtnHelmLock : public LPaneImgBtn2sV, public CLEDBlinkListener {
public:
    static constexpr LONG IMAGE_ID = 160;

    CPaneBtnHelmLock(LDataStream& stream, LPane* parent);
    int GetPosition(int index) override;
    int GetStateIndex() override;
    void Toggle() override;
    void OnLEDBlink() override { RedrawLater(); }

private:
    CPrmListenerHelmLock m_lock;
};

// Operands: int32 image id, int32 image argument, int16 request code. Sends
// the request when pressed.
class CPaneBtnRcdrReqTrans : public LPaneImgBtn {
public:
    CPaneBtnRcdrReqTrans(LDataStream& stream, LPane* parent);
    void OnPressed() override;
    int GetCode() const { return m_code; }

private:
    int m_code;
};

// Fourteen frames: modes 0-6, normal and pressed each. A click asks the unit
// for the next mode; the button shows it once reported.
class CPaneTrnsPlayMode : public LPaneImgBtn {
public:
    static constexpr LONG IMAGE_ID = 170;
    static constexpr int FRAMES = 14;

    CPaneTrnsPlayMode(LDataStream& stream, LPane* parent);
    void LayoutFrames() override;
    int GetStateIndex() override;
    LImageData* GetStateImage(CPoint& offset) override;
    void OnClicked() override;

    // After the maximum comes the minimum.
    static int NextMode(int mode, int minimum, int maximum);

private:
    CPrmListener m_mode;
};

// Song start, or the previous song when already there.
class CPaneBtnTrnsSongPrev : public LPaneImgBtn {
public:
    static constexpr LONG IMAGE_ID = 167;
    CPaneBtnTrnsSongPrev(LDataStream& stream, LPane* parent) : LPaneImgBtn(stream, parent, IMAGE_ID) {}
    void OnPressed() override;
};

class CPaneBtnTrnsSongNext : public LPaneImgBtn {
public:
    static constexpr LONG IMAGE_ID = 165;
    CPaneBtnTrnsSongNext(LDataStream& stream, LPane* parent) : LPaneImgBtn(stream, parent, IMAGE_ID) {}
    void OnPressed() override;
};

class CPaneBtnTrnsStop : public LPaneImgBtn {
public:
    static constexpr LONG IMAGE_ID = 171;
    CPaneBtnTrnsStop(LDataStream& stream, LPane* parent) : LPaneImgBtn(stream, parent, IMAGE_ID) {}
    void OnPressed() override { TrnsStop(); }
};

// A lamp button that sends on the press and never changes a value of its own.
class CPaneBtnTrnsLamp : public LPaneImgBtn2sV {
public:
    CPaneBtnTrnsLamp(LDataStream& stream, LPane* parent, LONG imageId) : LPaneImgBtn2sV(stream, parent, imageId) {}
    void Toggle() override {}
};

// A-B: status 1 blinks, 2 is lit.
class CPaneBtnTrnsAB : public CPaneBtnTrnsLamp, public CLEDBlinkListener {
public:
    static constexpr LONG IMAGE_ID = 158;

    CPaneBtnTrnsAB(LDataStream& stream, LPane* parent);
    void OnPressed() override { SendRcdrReqTrans(RCDR_REQ_TRANS_AB); }
    int GetPosition(int index) override;
    void OnLEDBlink() override;

private:
    CPrmListener m_status;
};

// Play and record: lamps from the transport state.
class CPaneBtnTrnsPlay : public CPaneBtnTrnsLamp, public CLEDBlinkListener, public CTransportListener {
public:
    static constexpr LONG IMAGE_ID = 166;

    CPaneBtnTrnsPlay(LDataStream& stream, LPane* parent, LONG imageId = IMAGE_ID);
    void OnPressed() override { TrnsPlay(); }
    int GetPosition(int index) override;
    void OnLEDBlink() override;
    virtual int GetLamp() { return GetTransportCtrl().GetPlayLED(); }
};

class CPaneBtnTrnsRec : public CPaneBtnTrnsPlay {
public:
    static constexpr LONG IMAGE_ID = 169;

    CPaneBtnTrnsRec(LDataStream& stream, LPane* parent) : CPaneBtnTrnsPlay(stream, parent, IMAGE_ID) {}
    void OnPressed() override { TrnsRec(); }
    int GetLamp() override { return GetTransportCtrl().GetRecLED(); }
};

// Held while pressed: request 10 on the press, 11 on the release, wherever
// the pointer is then, and 11 too when the capture is cancelled after 10
// went out, so that the unit never stays in preview.
class CPaneBtnTrnsPreview : public CPaneBtnTrnsLamp {
public:
    static constexpr LONG IMAGE_ID = 168;

    CPaneBtnTrnsPreview(LDataStream& stream, LPane* parent);
    int GetPosition(int index) override;
    void OnCaptureStart(UINT flags, CPoint pressPoint) override;
    void OnCaptureRelease(UINT flags, CPoint point) override;
    void OnCaptureCancel() override;

    bool IsHeld() const { return m_held; }

private:
    CPrmListener m_status;
    bool m_held = false;
};

// INT, LTC or MTC, online only.
class CPaneSyncSrc : public LPane {
public:
    static constexpr LONG IMAGE_ID = 181;

    CPaneSyncSrc(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;

private:
    CPrmListener m_source;
    COnlineStateListener m_online;
    LIndexedImageV m_image{IMAGE_ID, 3};
};

class CPanePlayTime;

// The play time's editor: it loads the shown position, redraws the pane and
// locates the unit when it steps the value itself.
class CPlayTimeEditor : public CTimeCodeEditor {
public:
    explicit CPlayTimeEditor(CPanePlayTime* pane) : m_pane(pane) {}
    DWORD GetTicks() override;
    void OnTextChanged() override;
    void OnCursorMoved() override;
    void OnValueChanged() override;

private:
    CPanePlayTime* m_pane;
};

// The play position as lit digits on image 137; with the keyboard focus
// (online and unlocked only) it takes a time code and locates the unit.
class CPanePlayTime : public LPaneImage,
                      public LCursor,
                      public LMouseHandler,
                      public CTransportTimeListener,
                      public COnlineStateListener,
                      public CHelmLockListener {
public:
    static constexpr LONG IMAGE_ID = 137;
    static constexpr LONG LIT_DIGITS_ID = 207;
    static constexpr LONG DARK_DIGITS_ID = 208;
    static constexpr COLORREF EDIT_COLOR = RGB(184, 218, 255);
    static constexpr COLORREF FOCUS_COLOR = RGB(130, 86, 32);
    // x of the 11 characters of "hh:mm:ss.ff".
    static constexpr LONG CHAR_X[11] = {0, 12, 24, 31, 43, 55, 62, 74, 86, 93, 105};

    CPanePlayTime(LDataStream& stream, LPane* parent);

    void Paint(LGraphPort* port) override;
    void OnTransportTimeChanged() override;
    void OnOnlineStateChanged() override { RecheckSelectable(); }
    void OnHelmLockChanged() override { RecheckSelectable(); }
    // Online and unlocked; a refusal by the lock blinks it.
    bool IsSelectable() const override;
    void OnCursorChanged() override;
    bool OnKeyDown(LONG& key) override;
    bool OnMouseWheel(CPoint point, int axis, double notches) override;

    using LMouseHandler::OnMouseWheel;
    bool OnMouseWheel(UINT flags, CPoint point, int axis, double notches) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnLButtonDblClk(UINT flags, CPoint point) override;
    bool OnRButtonDown(UINT flags, CPoint point) override;

    // The field (0 hours .. 3 frames) under a pointer x.
    static int FieldAt(LONG x);
    const _tc_hmsf& GetShownPosition() const { return m_shown; }
    // The shown position as song-relative ticks.
    DWORD GetShownTicks() const;
    CPlayTimeEditor& GetEditor() { return m_editor; }

private:
    void RecheckSelectable();
    bool IsCurrent() const;
    void ClearRootCursors();
    // The digits whose characters differ between the two positions as shown.
    bool ChangedDigits(const _tc_hmsf& from, const _tc_hmsf& to, CRect* rect) const;
    // Where character index of "hh:mm:ss.ff" is drawn.
    CRect DigitRect(int index) const;

    LImageDataRef m_lit{LIT_DIGITS_ID, 0};
    LImageDataRef m_dark{DARK_DIGITS_ID, 0};
    LONG m_digitWidth = 12;
    LONG m_digitHeight = 18;
    _tc_hmsf m_shown{};
    BYTE m_mayBlinkRefusal = 1;
    CPlayTimeEditor m_editor{this};
};
