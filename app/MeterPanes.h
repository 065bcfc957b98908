// Level meters drawn from skin images, and the meter bridge. A meter image
// holds the meter twice, unlit and lit (side by side for the vertical
// meters, one above the other for the horizontal ones); a meter pane shows
// the lit copy up to the level, a short mark at the held peak and a clip
// lamp, and repaints only what changed. The bridge shows the 48 track
// meters with their record, play and solo lamps, outlines the strips in view
// and scrolls the strip view to the track clicked. Levels, holds and the fall
// come from the level-meter model; these panes only draw. UI thread only.
#pragma once

#include <array>

#include "panes/LImageData.h"
#include "panes/LPaneOffScreen.h"
#include "panes/LScroller.h"
#include "recorder/LevelMeter.h"
#include "recorder/PrmBindings.h"

class CPaneBtnClipClear;

// ---- level tables ----------------------------------------------------------------------

// Pixels of a level: n = 2^shift entries for levels 1..32768 and entry n for
// the top of the scale (the full bar).
class CLvMeterTable {
public:
    static constexpr int MAX_SHIFT = 10;

    // 0 below index 3n/8, then linear (rounded down) through (3n/8, a),
    // (n/2, b), (3n/4, c) towards (n, d); entry n is full.
    CLvMeterTable(int shift, int a, int b, int c, int d, int full);

    int GetShift() const { return m_shift; }
    int GetCount() const { return 1 << m_shift; }
    // Index 0..n.
    WORD GetEntry(int index) const { return m_entries[index]; }
    const WORD* GetEntries() const { return m_entries.data(); }
    // A level taken to 0..32769 first, so that any level stays inside the table.
    int LevelToPixels(int level) const;

    static const CLvMeterTable& VS();
    static const CLvMeterTable& VM();   // also the monitor pair
    static const CLvMeterTable& VZ2();
    static const CLvMeterTable& VZ3();
    static const CLvMeterTable& VZ4();
    static const CLvMeterTable& VZ5();

private:
    int m_shift;
    std::array<WORD, (1 << MAX_SHIFT) + 1> m_entries{};
};

// ---- image meter drawers -----------------------------------------------------------------

// Rectangles are in the image; positions are where the part's top-left
// goes in the pane.
class CImageLvMeter {
public:
    CImageLvMeter(LONG imageId, const RECT& clip, const RECT& bar);
    CImageLvMeter(const CImageLvMeter&) = delete;
    CImageLvMeter& operator=(const CImageLvMeter&) = delete;
    virtual ~CImageLvMeter() = default;

    virtual void DrawClip(LGraphPort* port, CPoint at, bool lit) = 0;
    // Only: draws just the part of the bar inside it (pane coordinates); the
    // pixels come out as those of the whole bar there.
    virtual void DrawBar(LGraphPort* port, CPoint at, int levelPixels, int peakPixels,
                         const CRect* only = nullptr) = 0;
    // The bar's pixels [from, to) counted from its empty end, as a rectangle.
    virtual CRect BarSpanRect(CPoint at, int from, int to) const = 0;
    // Pixels from the empty end to the full one.
    virtual int GetBarLength() const = 0;
    virtual int LevelToPixels(int level) const = 0;

    LImageData* GetImage() const { return m_image.GetImage(); }
    const CRect& GetClipRect() const { return m_clip; }
    const CRect& GetBarRect() const { return m_bar; }

protected:
    // The source part from src of the target's size, cut to the image: a
    // source reaching past the image (the monitor meters' clip lamp) reads
    // nothing outside it, and the target shrinks with it.
    // Only cuts the target further, the source moving with it.
    void DrawPart(LGraphPort* port, const CRect& target, CPoint src, const CRect* only = nullptr) const;

    LImageDataRef m_image;
    CRect m_clip;
    CRect m_bar;
};

class CImageLvMeterV : public CImageLvMeter {
public:
    CImageLvMeterV(LONG imageId, const RECT& clip, const RECT& bar, const CLvMeterTable& table);

    // Entry (level - 1) >> (15 - shift); 0 below level 1.
    int LevelToPixels(int level) const override;

    const CLvMeterTable& GetTable() const { return m_table; }

private:
    const CLvMeterTable& m_table;
};

// Lit half to the right; the bar grows upwards.
class CImageLvMeterVX : public CImageLvMeterV {
public:
    using CImageLvMeterV::CImageLvMeterV;

    void DrawClip(LGraphPort* port, CPoint at, bool lit) override;
    void DrawBar(LGraphPort* port, CPoint at, int levelPixels, int peakPixels, const CRect* only = nullptr) override;
    CRect BarSpanRect(CPoint at, int from, int to) const override;
    int GetBarLength() const override;
};

class CImageLvMeterH : public CImageLvMeter {
public:
    using CImageLvMeter::CImageLvMeter;

    // Entry (level - 1) >> 6 of the VM table; 0 below level 1.
    int LevelToPixels(int level) const override;
};

// Lit half below; the bar grows to the right.
class CImageLvMeterHM : public CImageLvMeterH {
public:
    using CImageLvMeterH::CImageLvMeterH;

    void DrawClip(LGraphPort* port, CPoint at, bool lit) override;
    void DrawBar(LGraphPort* port, CPoint at, int levelPixels, int peakPixels, const CRect* only = nullptr) override;
    CRect BarSpanRect(CPoint at, int from, int to) const override;
    int GetBarLength() const override;
};

class CImageLvMeterHML : public CImageLvMeterHM {
public:
    static constexpr LONG IMAGE_ID = 190;
    CImageLvMeterHML();
};

class CImageLvMeterHMR : public CImageLvMeterHM {
public:
    static constexpr LONG IMAGE_ID = 191;
    CImageLvMeterHMR();
};

// ---- meter panes -----------------------------------------------------------------------

// A meter pane over its drawer. From a script: one int16 operand, the meter
// number (1, 2 the monitor pair, 3..50 tracks 1..48); anything outside
// 1..52 binds none (the strips bind theirs by code afterwards).
class CPaneLvMeterImg : public LPane, public CLvMeterListener {
public:
    CPaneLvMeterImg(LDataStream& stream, LPane* parent, CImageLvMeter& drawer);
    // Made by code under a parent at a place; the owner calls OnCreated
    // (NullDataStream binds none) and binds the meter.
    CPaneLvMeterImg(LPane* parent, CPoint at, CImageLvMeter& drawer);
    // Leaves its meter.
    ~CPaneLvMeterImg() override;

    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;
    // Redraws only the lamp or the bar that changed, flushing just that part.
    void OnLvMeterChanged() override;

    virtual void DrawBackground(LGraphPort*) {}
    virtual void DrawClip(LGraphPort* port, bool lit);
    virtual void DrawBar(LGraphPort* port, int levelPixels, int peakPixels, const CRect* only = nullptr);

    // Leaves the previous meter and follows this one (null: none).
    void BindMeter(CLevelMeter* meter);
    // Script numbering: 1..52, anything else none.
    void BindMeterNumber(int number);

    CImageLvMeter& GetDrawer() const { return m_drawer; }
    CPoint GetClipPos() const { return m_clipPos; }
    CPoint GetBarPos() const { return m_barPos; }
    bool GetDrawnClip() const { return m_drawnClip != 0; }
    LONG GetDrawnLevel() const { return m_drawnLevel; }
    LONG GetDrawnPeak() const { return m_drawnPeak; }

protected:
    // Size (unlit half) and part positions from the drawer's image and rectangles.
    void SizeFromDrawer(bool vertical);

private:
    CImageLvMeter& m_drawer;
    CPoint m_clipPos;
    CPoint m_barPos;
    BYTE m_drawnClip = 0;
    LONG m_drawnLevel = 0;
    LONG m_drawnPeak = 0;
};

// The vertical kinds: the size is half the image's width by its height.
class CPaneLvMeterImgV : public CPaneLvMeterImg {
public:
    CPaneLvMeterImgV(LDataStream& stream, LPane* parent, CImageLvMeter& drawer);
    CPaneLvMeterImgV(LPane* parent, CPoint at, CImageLvMeter& drawer);
};

// A vertical meter with its own drawer. Kind gives the image id, the clip
// lamp and bar rectangles in the image and the level table.
template <class Kind>
class CPaneLevelMeterVK : public CPaneLvMeterImgV {
public:
    static constexpr LONG IMAGE_ID = Kind::IMAGE_ID;

    CPaneLevelMeterVK(LDataStream& stream, LPane* parent) : CPaneLvMeterImgV(stream, parent, m_meter)
    {
        SizeFromDrawer(true);
    }
    CPaneLevelMeterVK(LPane* parent, CPoint at) : CPaneLvMeterImgV(parent, at, m_meter) { SizeFromDrawer(true); }

private:
    CImageLvMeterVX m_meter{Kind::IMAGE_ID, Kind::Clip(), Kind::Bar(), Kind::Table()};
};

// The strip meters: 17-px halves, the lamp on top, the bar from row 14.
struct CLvMeterKindStrip {
    static CRect Clip() { return CRect(0, 0, 17, 8); }
};

template <LONG ImageId, LONG BarBottom, const CLvMeterTable& (*TableOf)()>
struct CLvMeterKindStripZ : CLvMeterKindStrip {
    static constexpr LONG IMAGE_ID = ImageId;
    static CRect Bar() { return CRect(0, 14, 17, BarBottom); }
    static const CLvMeterTable& Table() { return TableOf(); }
};

struct CLvMeterKindBridge {
    static constexpr LONG IMAGE_ID = 193;
    static CRect Clip() { return CRect(0, 0, 8, 5); }
    static CRect Bar() { return CRect(0, 5, 8, 62); }
    static const CLvMeterTable& Table() { return CLvMeterTable::VS(); }
};

// Bridge meter (8 x 62) and the strip meters at zoom 0 to 4 (17 px wide).
class CPaneLevelMeterVS : public CPaneLevelMeterVK<CLvMeterKindBridge> {
public:
    using CPaneLevelMeterVK::CPaneLevelMeterVK;
};

class CPaneLevelMeterVM : public CPaneLevelMeterVK<CLvMeterKindStripZ<192, 136, &CLvMeterTable::VM>> {
public:
    using CPaneLevelMeterVK::CPaneLevelMeterVK;
};

class CPaneLevelMeterVZ2 : public CPaneLevelMeterVK<CLvMeterKindStripZ<194, 254, &CLvMeterTable::VZ2>> {
public:
    using CPaneLevelMeterVK::CPaneLevelMeterVK;
};

class CPaneLevelMeterVZ3 : public CPaneLevelMeterVK<CLvMeterKindStripZ<195, 370, &CLvMeterTable::VZ3>> {
public:
    using CPaneLevelMeterVK::CPaneLevelMeterVK;
};

class CPaneLevelMeterVZ4 : public CPaneLevelMeterVK<CLvMeterKindStripZ<196, 488, &CLvMeterTable::VZ4>> {
public:
    using CPaneLevelMeterVK::CPaneLevelMeterVK;
};

class CPaneLevelMeterVZ5 : public CPaneLevelMeterVK<CLvMeterKindStripZ<197, 604, &CLvMeterTable::VZ5>> {
public:
    using CPaneLevelMeterVK::CPaneLevelMeterVK;
};

// A horizontal meter with its own drawer.
template <class Drawer>
class CPaneLevelMeterHK : public CPaneLvMeterImg {
public:
    CPaneLevelMeterHK(LDataStream& stream, LPane* parent) : CPaneLvMeterImg(stream, parent, m_meter)
    {
        SizeFromDrawer(false);
    }

private:
    Drawer m_meter;
};

// The monitor pair in the left column (135 x 12).
class CPaneLevelMeterHML : public CPaneLevelMeterHK<CImageLvMeterHML> {
public:
    using CPaneLevelMeterHK::CPaneLevelMeterHK;
};

class CPaneLevelMeterHMR : public CPaneLevelMeterHK<CImageLvMeterHMR> {
public:
    using CPaneLevelMeterHK::CPaneLevelMeterHK;
};

// A strip meter of zoom 0..4 (VM, VZ2..VZ5) made by code under a parent at
// a place, bound to nothing; null for another zoom or when allocation fails.
CPaneLvMeterImg* CreateStripMeter(int zoom, LPane* parent, CPoint at);

// Script numbers of the meters.
constexpr int METER_NUMBER_MONITOR_L = 1;
constexpr int METER_NUMBER_MONITOR_R = 2;
constexpr int MeterNumberOfTrack(int track) { return track + LVMETER_FIRST_TRACK + 1; }

// ---- meter bridge ----------------------------------------------------------------------

class CPaneMeterBridge : public LPaneOffScreen, public LScrollListener {
public:
    static constexpr LONG IMAGE_ID = 133;         // 656 x 107 with the printed scale
    static constexpr LONG LAMP_IMAGE_ID = 199;    // 6 frames of 9 x 7
    static constexpr LONG STRIP_SCROLLER_ID = 5;  // the strip view's horizontal scroller
    static constexpr LONG STRIP_PITCH = 73;
    static constexpr LONG METER_X0 = 47;
    static constexpr LONG METER_Y = 14;
    static constexpr LONG GROUP_WIDTH = 98;       // eight meters and the gap
    static constexpr COLORREF OUTLINE_COLOR = RGB(128, 185, 255);
    enum : BYTE { STATUS_REC = 1, STATUS_PLAY = 2, STATUS_SOLO = 4 };

    CPaneMeterBridge(LDataStream& stream, LPane* parent);
    ~CPaneMeterBridge() override;

    // Buffer, the clip-clear button, the scroller, the 48 meters, the lamps.
    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;
    // Always taken; scrolls the strips to the track under the pointer.
    bool OnLButtonDown(UINT flags, CPoint point) override;
    void OnCaptureMove(UINT flags, CPoint point) override;
    void OnScrollChanged(LScroller* scroller) override;

    // Where track t's meter stands (and its lamps' x).
    static CPoint MeterPosition(int track);
    // The track under a pane x: -1 left of the first meter or right of the
    // last unless clamped (then 0..47).
    static int TrackAtX(LONG x, bool clamp);
    // The outline of the strips a scroller at pos with page shows.
    static CRect OutlineOf(LONG pos, LONG page, LONG height);

    // The statuses read again; true (and the buffer marked) when one changed.
    bool RefreshStatus();
    BYTE GetStatus(int track) const { return m_status[track]; }
    const CRect& GetOutline() const { return m_outline; }
    CPaneLvMeterImg* GetMeterPane(int track) const { return m_meters[track]; }
    CPaneBtnClipClear* GetClipClear() const;

private:
    class StatusListener : public CPrmListener {
    public:
        explicit StatusListener(CPaneMeterBridge& bridge);
        // The wildcard bucket: asked after every change.
        void AttachNotifier(LPrmNotifier* notifier) override;
        bool Refresh() override;

    private:
        CPaneMeterBridge& m_bridge;
    };

    void ScrollToTrack(int track);

    LImageDataRef m_background;
    LIndexedImageV m_lamps;
    CRect m_outline;
    std::array<BYTE, RCDR_TRACKS> m_status{};
    std::array<CPaneLvMeterImg*, RCDR_TRACKS> m_meters{};
    StatusListener m_statusListener;
};

// The bridge's script: the clip-clear button at (10, 21).
const BYTE* MeterBridgeScript();
