// Mouse input of the pane windows: the handler interface that interactive
// panes take as a further base, the program-wide mouse state the coordinate
// bridges work on (capture, hover, auto-repeat, image drag), the button
// repeaters and the drag object. UI thread only; the state is not locked.
#pragma once

#include "foundation/LObjLinker.h"
#include "foundation/LPeriodical.h"
#include "foundation/LVariString.h"
#include "panes/LGraphPort.h"
#include "platform/commctrl.h"

class CWnd;
class LCoordinateBridge;
class LDragObject;
class LMouseRepeater;
class LPane;

// Shapes a handler asks for over its pane (GetCursorType).
enum : int {
    LCURSOR_DEFAULT = 0,   // the window class's own
    LCURSOR_WAIT = 1,
    LCURSOR_SIZEWE = 2,
    LCURSOR_SIZENS = 3,
};

class LMouseHandler : public LObjLinker<LMouseHandler> {
public:
    // Linked at the head of the handler list of the pane's bridge, so that
    // handlers made later (children) are tried first.
    explicit LMouseHandler(LPane* pane);
    LMouseHandler(const LMouseHandler&) = delete;
    LMouseHandler& operator=(const LMouseHandler&) = delete;
    ~LMouseHandler() override;

    // Points: bridge coordinates for HitTest, pane-local for the others
    // unless they say "window" (the host window's client coordinates).
    // Flags are the MK_ bits of the Windows message.
    virtual bool HitTest(CPoint bridgePoint);
    virtual bool HitTestLocal(CPoint localPoint);
    virtual bool OnLButtonDown(UINT flags, CPoint point);
    virtual bool OnLButtonDblClk(UINT flags, CPoint point);
    // Given only to the capture holder.
    virtual bool OnLButtonUp(UINT flags, CPoint point);
    virtual bool OnRButtonDown(UINT flags, CPoint point);
    virtual void OnCaptureStart(UINT flags, CPoint pressPoint);
    virtual void OnCaptureMove(UINT flags, CPoint point);
    virtual void OnCaptureRelease(UINT flags, CPoint point);
    virtual void OnCaptureCancel();
    virtual void OnCaptureEnd();
    // axis 0 vertical, 1 horizontal; notches = wheel delta / 120, positive away from the user.
    virtual bool OnMouseWheel(UINT flags, CPoint point, int axis, double notches);
    virtual bool OnLButtonRepeat(UINT flags, CPoint point);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual int GetCursorType(CPoint localPoint);
    virtual bool KeepsHover(CPoint windowPoint);
    virtual bool GetToolTipText(LVariString& text);
    virtual void OnDragEnd(bool dropped);
    virtual bool OnChildLButtonDown(UINT flags, CPoint windowPoint, bool handled);
    virtual bool OnChildLButtonDblClk(UINT flags, CPoint windowPoint, bool handled);

    // Inside a press: asks for the capture that starts when the press is done.
    void RequestCapture();
    // Run by the bridge after every left press and double click.
    static void BeginRequestedCapture(CPoint localPressPoint, UINT flags);
    // Normal end of a capture: the button went up.
    static void ReleaseCapture(UINT flags, CPoint point);
    // Abnormal end (capture lost, new capture, menu, dialog, holder gone);
    // also ends a drag as not dropped.
    static void CancelCapture();
    static void SetHoverHandler(LMouseHandler* handler);

    // Host window client point <-> pane-local point.
    CPoint PointToLocal(CPoint windowPoint) const;
    CPoint PointToWindow(CPoint localPoint) const;

    static void SetObserverInSubtree(LPane* pane, LMouseHandler* observer);
    static void ClearObserverInSubtree(LPane* pane, LMouseHandler* observer);

    LPane* GetPane() const { return m_pane; }
    // The bridge whose list holds this handler (null when none).
    LCoordinateBridge* GetBridge() const { return m_bridge; }
    CPoint GetPressPoint() const { return m_pressPoint; }
    LMouseHandler* GetObserver() const { return m_observer; }
    void SetObserver(LMouseHandler* observer) { m_observer = observer; }

    // The program-wide state.
    static LMouseHandler* GetCaptureHolder();
    static LMouseHandler* GetCaptureRequest();
    static LMouseHandler* GetHoverHandler();
    static UINT GetLastMouseFlags();
    static void SetLastMouseFlags(UINT flags);
    static LMouseRepeater* GetActiveRepeater();
    // The repeater runs for the held button; the previous one is deleted.
    static void SetActiveRepeater(LMouseRepeater* repeater);
    static void DeleteActiveRepeater();

private:
    friend class LCoordinateBridge;
    friend class LDragObject;
    friend class LMouseRepeater;

    // The bridge hands a button release to the holder between these.
    static void BeginBridgeRelease();
    static void EndBridgeRelease();
    // The handler of the press being handled; cleared when it is destroyed.
    static void SetPressTarget(LMouseHandler* handler);
    static LMouseHandler* GetPressTarget();
    static void ClearCaptureRequest();

    LCoordinateBridge* m_bridge = nullptr;
    CPoint m_pressPoint;
    LPane* m_pane;
    LMouseHandler* m_observer = nullptr;
};

// Repeats a held button on the UI periodical service: first after the first
// delay, then at the interval.
class LMouseRepeater : public LHMIPeriodical {
public:
    LMouseRepeater(LMouseHandler* handler, double firstDelay, double interval);
    ~LMouseRepeater() override;

    void OnPeriodical() override;
    // One repeat at a pane-local point of the handler.
    virtual void Repeat(CPoint localPoint) = 0;

    LMouseHandler* GetHandler() const { return m_handler; }
    double GetRepeatInterval() const { return m_repeatInterval; }

private:
    LMouseHandler* m_handler;
    double m_repeatInterval;
};

class LMouseRepeatLBtn : public LMouseRepeater {
public:
    using LMouseRepeater::LMouseRepeater;
    void Repeat(CPoint localPoint) override;
};

// The image of an image drag: the source paints it into the port (black is
// transparent); the image list shows it over the drag window.
class LDragObject : public CImageList, public LGraphPortOffScr {
public:
    explicit LDragObject(SIZE size);
    ~LDragObject() override;

    CPoint GetHotspot() const { return m_hotspot; }
    void SetHotspot(CPoint hotspot) { m_hotspot = hotspot; }

    // Ends a running drag, then starts this one (the source's host window
    // captures the mouse); the drag owns the object from then on (null or no
    // host window: the object is deleted).
    static void BeginDrag(LDragObject* object, LMouseHandler* source);
    static void DragMove(CPoint windowPoint);
    static void EndDrag(bool dropped);
    static bool IsDragging();
    static LDragObject* GetDragObject();
    static LMouseHandler* GetDragSource();
    static CWnd* GetDragWnd();
    // Around a repaint of the drag window.
    static void ShowDragImage(bool show);

protected:
    virtual bool CreateDragImage();

private:
    CPoint m_hotspot;
    UINT m_flags = ILC_COLORDDB | ILC_MASK;
    COLORREF m_maskColor = RGB(0, 0, 0);
};
