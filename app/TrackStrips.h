// The track strips: 48 columns side by side in four wide sections (header,
// meters, optional preamps, params), each section filled by running a small
// per-column script once per track with CurBuildTrack naming the column; the
// side panel with the zoom, preamp and set-all buttons; the focused column.
// UI thread only.
#pragma once

#include "foundation/LPrmListener.h"
#include "panes/LCursor.h"
#include "panes/LFrameDraw.h"
#include "panes/LImageData.h"
#include "panes/LPaneOffScreen.h"
#include "panes/LScroller.h"
#include "recorder/PrmBindings.h"

// ---- geometry ---------------------------------------------------------------------------

namespace trkstrip {
constexpr int TRACKS = 48;
constexpr int COLUMN_WIDTH = 72;
constexpr int PITCH = 73;
constexpr int SECTION_WIDTH = 3504;
constexpr int FRAME_WIDTH = 3503;
constexpr int HEADER_HEIGHT = 32;
constexpr int PREAMP_HEIGHT = 80;
constexpr int PARAMS_HEIGHT = 246;
constexpr int ZOOM_MAX = 4;
constexpr COLORREF BACK_COLOR = RGB(51, 56, 59);
constexpr COLORREF FOCUS_COLOR = RGB(102, 139, 204);
constexpr COLORREF SIDE_COLOR = RGB(58, 64, 74);
constexpr LONG VIEW_ID = 1004;
constexpr LONG PREAMP_SWITCH_ID = 3001;
constexpr LONG SIZE_PARAMS_ID = 3002;
constexpr LONG H_SCROLLER_ID = 5;
constexpr LONG V_SCROLLER_ID = 6;

// The top of the section below the meter at a zoom (clamped to 0..4).
int BelowMeterTop(int zoom);
// The meter section's height at a zoom.
inline int MeterHeight(int zoom) { return BelowMeterTop(zoom) - HEADER_HEIGHT; }
// The strip frame's height.
inline int FrameHeight(int zoom, bool preamps)
{
    return BelowMeterTop(zoom) + (preamps ? PREAMP_HEIGHT : 0) + PARAMS_HEIGHT;
}
// Whether the preamp-section switch is on.
bool PreampSectionShown();
}  // namespace trkstrip

// Program variables of the strips.
extern unsigned char TrkMeterZoom;
extern int CurBuildTrack;

// ---- listeners --------------------------------------------------------------------------

class CTrkMeterZoomListener {
public:
    CTrkMeterZoomListener();
    CTrkMeterZoomListener(const CTrkMeterZoomListener&) = delete;
    CTrkMeterZoomListener& operator=(const CTrkMeterZoomListener&) = delete;
    virtual ~CTrkMeterZoomListener() = default;

    virtual void OnTrkMeterZoomChanged() = 0;

private:
    class CTrkMeterZoomPrmListener : public LPrmListenerVar<unsigned char> {
    public:
        explicit CTrkMeterZoomPrmListener(CTrkMeterZoomListener& owner) : m_owner(owner) {}
        void OnPrmChanged() override { m_owner.OnTrkMeterZoomChanged(); }

    private:
        CTrkMeterZoomListener& m_owner;
    };
    CTrkMeterZoomPrmListener m_zoom;
};

// Bound to the preamp-section switch; a change tells its parent.
class CPrmListenerPreampSw : public CPrmListener {
public:
    explicit CPrmListenerPreampSw(LPrmListener* parent);
};

// A listener part that runs one function of its owner when its child changes.
class CTrkStripRelayoutPart : public LPrmListener {
public:
    template <class Owner>
    explicit CTrkStripRelayoutPart(Owner* owner)
        : m_owner(owner), m_run([](void* o) { static_cast<Owner*>(o)->Relayout(); }), m_switch(this)
    {
    }
    void OnPrmChanged() override { m_run(m_owner); }

private:
    void* m_owner;
    void (*m_run)(void*);
    CPrmListenerPreampSw m_switch;
};

// ---- focus ------------------------------------------------------------------------------

class CTrkStripFocusCursor : public LCursor {
public:
    explicit CTrkStripFocusCursor(LPane* pane) : LCursor(pane) {}

    virtual void SetColumn(int column);
    // The column while the cursor has the focus, else -1.
    int GetColumn() const { return HasFocus() ? m_column : -1; }
    int GetStoredColumn() const { return m_column; }

private:
    int m_column = 0;
};

// Redraws its pane when the strips' focused column changes.
class CTrkStripFocusListener : public LCursorListener {
public:
    explicit CTrkStripFocusListener(LPane* pane) : m_pane(pane) {}
    // Finds the view above the pane and follows its cursor.
    void AttachToView();
    void OnCursorChanged() override;
    // The focused column of the view followed, or -1.
    int GetFocusColumn() const;

private:
    LPane* m_pane;
};

// ---- sections ---------------------------------------------------------------------------

class CPaneTrkStripSection : public LPaneOffScreen {
public:
    // From the main script: x, y and height from it, the width of 48 columns.
    CPaneTrkStripSection(LDataStream& stream, LPane* parent);
    // Made by the frame at (0, y) with a height.
    CPaneTrkStripSection(LPane* parent, int y, int height);

    // Runs the script once per track, each in its own column.
    void BuildStrips(const BYTE* script);
    virtual void OnStripBuilt(int, LPane*) {}

    CRect GetClientRect() const override { return m_building ? m_client : GetLocalRect(); }
    void Paint(LGraphPort* port) override;

private:
    CRect m_client;
    bool m_building = false;
};

class CPaneTrkStripHeader : public CPaneTrkStripSection {
public:
    CPaneTrkStripHeader(LDataStream& stream, LPane* parent);
    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;

private:
    class FocusPart : public CTrkStripFocusListener {
    public:
        explicit FocusPart(CPaneTrkStripHeader* header) : CTrkStripFocusListener(header), m_header(header) {}
        void OnCursorChanged() override;

    private:
        CPaneTrkStripHeader* m_header;
    };
    FocusPart m_focus;
};

class CPaneTrkStripMeter : public CPaneTrkStripSection, public CTrkMeterZoomListener {
public:
    CPaneTrkStripMeter(LDataStream& stream, LPane* parent);
    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;
    void OnStripBuilt(int track, LPane* pane) override;
    void OnTrkMeterZoomChanged() override;

    int GetBuiltZoom() const { return m_builtZoom; }

private:
    // The scale image of a zoom, blended onto the ground colour.
    LImageData* GetScale(int zoom);

    LImageDataRef m_scales[trkstrip::ZOOM_MAX + 1];
    LImageDataBmpOffScr m_scaleCache[trkstrip::ZOOM_MAX + 1];
    int m_builtZoom = -1;
};

class CPaneTrkStripPreamp : public CPaneTrkStripSection {
public:
    using CPaneTrkStripSection::CPaneTrkStripSection;
    void OnCreated(LDataStream& stream) override;
};

class CPaneTrkStripParams : public CPaneTrkStripSection {
public:
    using CPaneTrkStripSection::CPaneTrkStripSection;
    void OnCreated(LDataStream& stream) override;
};

// ---- frame and view ---------------------------------------------------------------------

class CPaneTrkStripFrm : public LPane, public CTrkMeterZoomListener {
public:
    CPaneTrkStripFrm(LDataStream& stream, LPane* parent);
    void OnCreated(LDataStream& stream) override;
    void OnChildrenCreated(LDataStream& stream) override;
    void OnTrkMeterZoomChanged() override { Relayout(); }
    void Relayout();

    CPaneTrkStripPreamp* GetPreamp() const { return m_preamp; }
    CPaneTrkStripParams* GetParams() const { return m_params; }

private:
    CPaneTrkStripPreamp* m_preamp = nullptr;
    CPaneTrkStripParams* m_params = nullptr;
    CTrkStripRelayoutPart m_switch;
};

class CPaneTrkStripView : public LPaneScrollView, public CTrkStripFocusCursor {
public:
    CPaneTrkStripView(LDataStream& stream, LPane* parent);
    ~CPaneTrkStripView() override;

    void OnChildrenCreated(LDataStream& stream) override;
    LONG GetContentHeight() const override;
    void Paint(LGraphPort* port) override;

    void SetColumn(int column) override;
    void OnCursorChanged() override;
    bool OnKeyDown(LONG& key) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnChildLButtonDown(UINT flags, CPoint windowPoint, bool handled) override;

    // Both bases have one of these.
    using LPaneScrollView::OnMouseWheel;
    using LPaneScrollView::Redraw;
    using LPaneScrollView::GetRect;

private:
    // The column under a pane-local x, then focus on it.
    void PressAt(LONG localX);
    void MakeColumnVisible();
};

// ---- side panel -------------------------------------------------------------------------

// The frame around the meter bridge and the strips; the bridge's band on top.
class CPaneMeterBridgeFrm : public LPaneFrameDraw {
public:
    CPaneMeterBridgeFrm(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;
};

class CPaneBgTrkStripSide : public LPane {
public:
    CPaneBgTrkStripSide(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;
};

class CPaneTrkStripSide : public LPane, public LScrollListener, public CTrkMeterZoomListener {
public:
    CPaneTrkStripSide(LDataStream& stream, LPane* parent);
    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;
    void OnScrollChanged(LScroller* scroller) override;
    void OnTrkMeterZoomChanged() override { Relayout(); }
    void Relayout();

private:
    CTrkStripRelayoutPart m_switch;
};

class CPaneTrkStripSizeParams : public LPane {
public:
    using LPane::LPane;
    void Paint(LGraphPort* port) override;
};

// ---- scripts ----------------------------------------------------------------------------

namespace trkstrip {
const BYTE* HeaderScript();
const BYTE* MeterScript(int zoom);
const BYTE* PreampScript();
const BYTE* ParamsScript();
const BYTE* SideScript();
}  // namespace trkstrip

// Factories of the strip area's entries in the main script.
LPane* TrkStripViewFactory(LDataStream& stream, LPane* parent);
LPane* TrkStripFrmFactory(LDataStream& stream, LPane* parent);
LPane* TrkStripHeaderFactory(LDataStream& stream, LPane* parent);
LPane* TrkStripMeterFactory(LDataStream& stream, LPane* parent);
LPane* TrkStripSideFactory(LDataStream& stream, LPane* parent);
