#include "app/MeterPanes.h"

#include <algorithm>
#include <new>

#include "app/SquareSwitches.h"
#include "panes/LDataStreamPane.h"
#include "panes/LGraphPort.h"
#include "recorder/RcdrPrmRW.h"

// ---- level tables ----------------------------------------------------------------------

CLvMeterTable::CLvMeterTable(int shift, int a, int b, int c, int d, int full) : m_shift(shift)
{
    const int n = 1 << shift;
    const int x0 = 3 * n / 8;
    const int x1 = n / 2;
    const int x2 = 3 * n / 4;
    for (int i = 0; i < n; ++i) {
        int v = 0;
        if (i >= x2)
            v = c + (d - c) * (i - x2) / (n - x2);
        else if (i >= x1)
            v = b + (c - b) * (i - x1) / (x2 - x1);
        else if (i >= x0)
            v = a + (b - a) * (i - x0) / (x1 - x0);
        m_entries[i] = static_cast<WORD>(v);
    }
    m_entries[n] = static_cast<WORD>(full);
}

int CLvMeterTable::LevelToPixels(int level) const
{
    level = std::clamp(level, 0, LVMETER_TOP);
    if (level < 1)
        return 0;
    return m_entries[(level - 1) >> (15 - m_shift)];
}

namespace {

enum { TABLE_VS, TABLE_VM, TABLE_VZ2, TABLE_VZ3, TABLE_VZ4, TABLE_VZ5, TABLE_COUNT };

const CLvMeterTable& TableOf(int which)
{
    // Shift, then the anchors a, b, c, d and the full bar.
    static const CLvMeterTable tables[TABLE_COUNT] = {
        {7, 3, 7, 23, 55, 57},       {9, 3, 12, 48, 120, 122},    {9, 3, 21, 93, 237, 240},
        {10, 3, 30, 138, 354, 356},  {10, 3, 39, 183, 471, 474},  {10, 3, 48, 228, 588, 590},
    };
    return tables[which];
}

}  // namespace

const CLvMeterTable& CLvMeterTable::VS() { return TableOf(TABLE_VS); }
const CLvMeterTable& CLvMeterTable::VM() { return TableOf(TABLE_VM); }
const CLvMeterTable& CLvMeterTable::VZ2() { return TableOf(TABLE_VZ2); }
const CLvMeterTable& CLvMeterTable::VZ3() { return TableOf(TABLE_VZ3); }
const CLvMeterTable& CLvMeterTable::VZ4() { return TableOf(TABLE_VZ4); }
const CLvMeterTable& CLvMeterTable::VZ5() { return TableOf(TABLE_VZ5); }

// ---- image meter drawers -----------------------------------------------------------------

CImageLvMeter::CImageLvMeter(LONG imageId, const RECT& clip, const RECT& bar)
    : m_image(imageId, 0), m_clip(clip), m_bar(bar)
{
}

void CImageLvMeter::DrawPart(LGraphPort* port, const CRect& whole, CPoint src, const CRect* only) const
{
    LImageData* image = GetImage();
    CRect target = whole;
    if (only && !target.IntersectRect(whole, *only))
        return;
    if (!image || target.IsRectEmpty())
        return;
    src += target.TopLeft() - whole.TopLeft();
    CRect source(src, target.Size());
    CRect inside;
    if (!inside.IntersectRect(source, image->GetImageRect()))
        return;
    CRect dst(target.TopLeft() + (inside.TopLeft() - source.TopLeft()), inside.Size());
    const POINT from = inside.TopLeft();
    image->Draw(port, &dst, &from);
}

CImageLvMeterV::CImageLvMeterV(LONG imageId, const RECT& clip, const RECT& bar, const CLvMeterTable& table)
    : CImageLvMeter(imageId, clip, bar), m_table(table)
{
}

int CImageLvMeterV::LevelToPixels(int level) const
{
    return m_table.LevelToPixels(level);
}

void CImageLvMeterVX::DrawClip(LGraphPort* port, CPoint at, bool lit)
{
    const CRect& c = GetClipRect();
    CPoint src = c.TopLeft();
    if (lit)
        src.x += c.Width();
    DrawPart(port, CRect(at, c.Size()), src);
}

void CImageLvMeterVX::DrawBar(LGraphPort* port, CPoint at, int v, int p, const CRect* only)
{
    const CRect& b = GetBarRect();
    const LONG w = b.Width();
    const LONG h = b.Height();
    v = std::clamp(v, 0, static_cast<int>(h));
    p = std::clamp(p, 0, static_cast<int>(h));
    if (h - v > 0)
        DrawPart(port, CRect(at.x, at.y, at.x + w, at.y + h - v), b.TopLeft(), only);
    if (v > 0)
        DrawPart(port, CRect(at.x, at.y + h - v, at.x + w, at.y + h), CPoint(b.left + w, b.bottom - v), only);
    if (p > v) {
        const LONG d = p == h ? 3 : 1;
        DrawPart(port, CRect(at.x, at.y + h - p, at.x + w, at.y + h - p + d), CPoint(b.left + w, b.top + h - p),
                 only);
    }
}

int CImageLvMeterVX::GetBarLength() const
{
    return GetBarRect().Height();
}

CRect CImageLvMeterVX::BarSpanRect(CPoint at, int from, int to) const
{
    const CRect& b = GetBarRect();
    return CRect(at.x, at.y + b.Height() - to, at.x + b.Width(), at.y + b.Height() - from);
}

int CImageLvMeterH::LevelToPixels(int level) const
{
    level = std::clamp(level, 0, LVMETER_TOP);
    if (level < 1)
        return 0;
    return CLvMeterTable::VM().GetEntry((level - 1) >> 6);
}

void CImageLvMeterHM::DrawClip(LGraphPort* port, CPoint at, bool lit)
{
    const CRect& c = GetClipRect();
    CPoint src = c.TopLeft();
    if (lit)
        src.y += c.bottom;
    DrawPart(port, CRect(at, c.Size()), src);
}

void CImageLvMeterHM::DrawBar(LGraphPort* port, CPoint at, int v, int p, const CRect* only)
{
    const CRect& b = GetBarRect();
    const LONG w = b.Width();
    const LONG h = b.Height();
    v = std::clamp(v, 0, static_cast<int>(w));
    p = std::clamp(p, 0, static_cast<int>(w));
    if (w - v > 0)
        DrawPart(port, CRect(at.x + v, at.y, at.x + w, at.y + h), CPoint(b.left + v, b.top), only);
    if (v > 0)
        DrawPart(port, CRect(at.x, at.y, at.x + v, at.y + h), CPoint(b.left, b.top + h), only);
    if (p > v) {
        const LONG d = p == w ? 3 : 1;
        DrawPart(port, CRect(at.x + p - d, at.y, at.x + p, at.y + h), CPoint(b.left + p - d, b.top + h), only);
    }
}

int CImageLvMeterHM::GetBarLength() const
{
    return GetBarRect().Width();
}

CRect CImageLvMeterHM::BarSpanRect(CPoint at, int from, int to) const
{
    const CRect& b = GetBarRect();
    return CRect(at.x + from, at.y, at.x + to, at.y + b.Height());
}

CImageLvMeterHML::CImageLvMeterHML() : CImageLvMeterHM(IMAGE_ID, CRect(128, 0, 136, 12), CRect(0, 0, 122, 12)) {}

CImageLvMeterHMR::CImageLvMeterHMR() : CImageLvMeterHM(IMAGE_ID, CRect(128, 0, 136, 12), CRect(0, 0, 122, 12)) {}

// ---- meter panes -----------------------------------------------------------------------

CPaneLvMeterImg::CPaneLvMeterImg(LDataStream& stream, LPane* parent, CImageLvMeter& drawer)
    : LPane(stream, parent), m_drawer(drawer)
{
}

CPaneLvMeterImg::CPaneLvMeterImg(LPane* parent, CPoint at, CImageLvMeter& drawer)
    : LPane(parent, CRect(at, CSize(0, 0))), m_drawer(drawer)
{
}

CPaneLvMeterImg::~CPaneLvMeterImg()
{
    Detach();
}

void CPaneLvMeterImg::SizeFromDrawer(bool vertical)
{
    // The drawer is a member of the concrete class, built after this base: its
    // image and rectangles are read here, not in the base's constructor.
    LImageData* image = m_drawer.GetImage();
    const LONG w = image ? image->GetWidth() : 0;
    const LONG h = image ? image->GetHeight() : 0;
    SetDesignSize(vertical ? w / 2 : w, vertical ? h : h / 2);
    m_clipPos = m_drawer.GetClipRect().TopLeft();
    m_barPos = m_drawer.GetBarRect().TopLeft();
}

void CPaneLvMeterImg::OnCreated(LDataStream& stream)
{
    LPane::OnCreated(stream);
    BindMeterNumber(ReadScriptInt16(stream));
}

void CPaneLvMeterImg::BindMeterNumber(int number)
{
    BindMeter(number >= 1 && number <= LVMETER_COUNT ? GetLevelMeterManager().GetMeter(number - 1) : nullptr);
}

void CPaneLvMeterImg::BindMeter(CLevelMeter* meter)
{
    Detach();
    if (meter)
        Attach(meter);
    else
        OnLvMeterChanged();
}

void CPaneLvMeterImg::Paint(LGraphPort* port)
{
    DrawBackground(port);
    DrawClip(port, m_drawnClip != 0);
    DrawBar(port, m_drawnLevel, m_drawnPeak);
}

void CPaneLvMeterImg::DrawClip(LGraphPort* port, bool lit)
{
    m_drawer.DrawClip(port, m_clipPos, lit);
}

void CPaneLvMeterImg::DrawBar(LGraphPort* port, int levelPixels, int peakPixels, const CRect* only)
{
    m_drawer.DrawBar(port, m_barPos, levelPixels, peakPixels, only);
}

namespace {

// Bar pixels [from, to) counted from the empty end.
struct BarSpan {
    int from;
    int to;
};

// The pixels a level and peak light beyond the level: the peak mark, 3 px
// at full scale, none at or below the level.
BarSpan PeakMark(int v, int p, int full)
{
    v = std::clamp(v, 0, full);
    p = std::clamp(p, 0, full);
    if (p <= v)
        return {0, 0};
    return {std::max(0, p - (p == full ? 3 : 1)), p};
}

// The span covering every pixel that can differ between two bars: the bar
// is lit below its level and at its mark, unlit elsewhere, so nothing outside
// the two levels and the two marks changes. One span, not one per part: each
// flush costs a copy up through every buffer, more than the rows between.
BarSpan ChangedSpan(int v0, int p0, int v1, int p1, int full)
{
    BarSpan span{std::clamp(std::min(v0, v1), 0, full), std::clamp(std::max(v0, v1), 0, full)};
    // A peak that stayed leaves its mark's pixels lit either way.
    if (std::clamp(p0, 0, full) != std::clamp(p1, 0, full)) {
        for (const BarSpan m : {PeakMark(v0, p0, full), PeakMark(v1, p1, full)}) {
            if (m.from >= m.to)
                continue;
            if (span.from >= span.to)
                span = m;
            span = {std::min(span.from, m.from), std::max(span.to, m.to)};
        }
    }
    return span;
}

}  // namespace

void CPaneLvMeterImg::OnLvMeterChanged()
{
    LONG v = 0;
    LONG p = 0;
    BYTE c = 0;
    if (CLevelMeter* meter = GetMeter()) {
        v = m_drawer.LevelToPixels(meter->GetDisplayedLevel());
        p = m_drawer.LevelToPixels(meter->GetPeak());
        c = meter->GetClip() ? 1 : 0;
    }
    const bool barChanged = v != m_drawnLevel || p != m_drawnPeak;
    const bool clipChanged = c != m_drawnClip;
    const LONG oldLevel = m_drawnLevel;
    const LONG oldPeak = m_drawnPeak;
    m_drawnLevel = v;
    m_drawnPeak = p;
    m_drawnClip = c;
    LGraphPort* port = GetGraphPort();
    if (!port || g_buildPanesNestCount != 0 || !IsVisible())
        return;
    // One paint context per part, so that each flushes only its own rectangle.
    if (clipChanged) {
        const CRect lamp(m_clipPos, m_drawer.GetClipRect().Size());
        LGPFocusDraw focus(port, this, &lamp);
        DrawClip(port, c != 0);
    }
    if (barChanged) {
        // Only the rows (columns) that changed.
        const BarSpan span = ChangedSpan(oldLevel, oldPeak, v, p, m_drawer.GetBarLength());
        if (span.from < span.to) {
            const CRect part = m_drawer.BarSpanRect(m_barPos, span.from, span.to);
            LGPFocusDraw focus(port, this, &part);
            DrawBar(port, v, p, &part);
        }
    }
}

CPaneLvMeterImgV::CPaneLvMeterImgV(LDataStream& stream, LPane* parent, CImageLvMeter& drawer)
    : CPaneLvMeterImg(stream, parent, drawer)
{
}

CPaneLvMeterImgV::CPaneLvMeterImgV(LPane* parent, CPoint at, CImageLvMeter& drawer)
    : CPaneLvMeterImg(parent, at, drawer)
{
}

CPaneLvMeterImg* CreateStripMeter(int zoom, LPane* parent, CPoint at)
{
    CPaneLvMeterImg* pane = nullptr;
    switch (zoom) {
    case 0: pane = new (std::nothrow) CPaneLevelMeterVM(parent, at); break;
    case 1: pane = new (std::nothrow) CPaneLevelMeterVZ2(parent, at); break;
    case 2: pane = new (std::nothrow) CPaneLevelMeterVZ3(parent, at); break;
    case 3: pane = new (std::nothrow) CPaneLevelMeterVZ4(parent, at); break;
    case 4: pane = new (std::nothrow) CPaneLevelMeterVZ5(parent, at); break;
    default: break;
    }
    if (pane)
        pane->OnCreated(NullDataStream);
    return pane;
}

// ---- meter bridge ----------------------------------------------------------------------

const BYTE* MeterBridgeScript()
{
    // Panes keep the script's address for the run.
    static LPaneScriptBuilder script;
    static const bool built = [] {
        script.Create(&LPaneFactoryOf<CPaneBtnClipClear>, 10, 21, 0, 0).End();
        return true;
    }();
    (void)built;
    return script.GetBytes();
}

CPaneMeterBridge::StatusListener::StatusListener(CPaneMeterBridge& bridge) : CPrmListener(&bridge), m_bridge(bridge)
{
}

void CPaneMeterBridge::StatusListener::AttachNotifier(LPrmNotifier* notifier)
{
    DetachBucket();
    if (notifier)
        SetBucket(notifier->AttachToAll(this));
}

bool CPaneMeterBridge::StatusListener::Refresh()
{
    return m_bridge.RefreshStatus();
}

CPaneMeterBridge::CPaneMeterBridge(LDataStream& stream, LPane* parent)
    : LPaneOffScreen(stream, parent),
      LScrollListener(nullptr),
      m_background(IMAGE_ID, 0),
      m_lamps(LAMP_IMAGE_ID, 6),
      m_statusListener(*this)
{
    if (LImageData* image = m_background.GetImage())
        SetDesignSize(image->GetWidth(), image->GetHeight());
}

CPaneMeterBridge::~CPaneMeterBridge()
{
    SetScroller(nullptr);
    // The meters go with the subtree; the pointers are not used after this.
    m_meters.fill(nullptr);
}

CPaneBtnClipClear* CPaneMeterBridge::GetClipClear() const
{
    for (LPane* p = GetFirstChild(); p; p = p->GetNextSibling())
        if (auto* button = dynamic_cast<CPaneBtnClipClear*>(p))
            return button;
    return nullptr;
}

CPoint CPaneMeterBridge::MeterPosition(int track)
{
    return CPoint(METER_X0 + 11 * track + 10 * (track / 8), METER_Y);
}

void CPaneMeterBridge::OnCreated(LDataStream& stream)
{
    LPaneOffScreen::OnCreated(stream);
    LDataStreamPane::BuildPanes(MeterBridgeScript(), this);
    LPane* top = this;
    while (top->GetParent())
        top = top->GetParent();
    LScroller* scroller = top->FindScroller(STRIP_SCROLLER_ID);
    SetScroller(scroller);
    if (!scroller)
        OnScrollChanged(nullptr);
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        auto* meter = new (std::nothrow) CPaneLevelMeterVS(this, MeterPosition(t));
        if (!meter)
            continue;
        meter->OnCreated(NullDataStream);
        meter->BindMeter(GetLevelMeterManager().GetMeter(t + LVMETER_FIRST_TRACK));
        m_meters[t] = meter;
    }
    m_statusListener.AttachNotifier(m_statusListener.GetNotifier());
    RefreshStatus();
    SetDirty();
}

bool CPaneMeterBridge::RefreshStatus()
{
    LPrmRW* rw = m_statusListener.GetPrmRW();
    bool changed = false;
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        const bool rec = rw->GetValue(static_cast<PrmID>((0x51c0 + t) << 14)) != 0;
        const bool play = rw->GetValue(static_cast<PrmID>((0x5180 + t) << 14)) != 0;
        const bool solo = rw->GetValue(static_cast<PrmID>((0x50c0 + t) << 14)) != 0;
        const BYTE status = static_cast<BYTE>((rec ? STATUS_REC : 0) | (play ? STATUS_PLAY : 0) | (solo ? STATUS_SOLO : 0));
        if (status != m_status[t]) {
            m_status[t] = status;
            changed = true;
        }
    }
    if (changed)
        SetDirty();
    return changed;
}

void CPaneMeterBridge::Paint(LGraphPort* port)
{
    if (LImageData* image = m_background.GetImage())
        image->DrawAt(port, CPoint(0, 0));
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        const LONG x = MeterPosition(t).x;
        const BYTE s = m_status[t];
        const POINT rec{x, 80};
        const POINT play{x, 89};
        const POINT solo{x, 98};
        m_lamps.DrawFrame(port, (s & STATUS_REC) ? 1 : 0, &rec);
        m_lamps.DrawFrame(port, 2 + ((s & STATUS_PLAY) ? 1 : 0), &play);
        m_lamps.DrawFrame(port, 4 + ((s & STATUS_SOLO) ? 1 : 0), &solo);
    }
    if (!m_outline.IsRectEmpty()) {
        CRect r = m_outline;
        for (int ring = 0; ring < 2; ++ring) {
            port->FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), OUTLINE_COLOR);
            port->FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), OUTLINE_COLOR);
            port->FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom), OUTLINE_COLOR);
            port->FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), OUTLINE_COLOR);
            r.DeflateRect(1, 1);
        }
    }
}

CRect CPaneMeterBridge::OutlineOf(LONG pos, LONG page, LONG height)
{
    const LONG first = pos / STRIP_PITCH;
    const LONG last = std::min<LONG>(RCDR_TRACKS - 1, (pos + page - 1) / STRIP_PITCH);
    return CRect(11 * first + 10 * (pos / (8 * STRIP_PITCH)) + 44, 1, 11 * last + 10 * (last / 8) + 58, height);
}

void CPaneMeterBridge::OnScrollChanged(LScroller* scroller)
{
    CRect outline;
    if (scroller && scroller == GetScroller())
        outline = OutlineOf(scroller->GetPos(), scroller->GetPage(), GetHeight());
    if (outline.EqualRect(&m_outline))
        return;
    m_outline = outline;
    SetDirty();
    Redraw();
}

int CPaneMeterBridge::TrackAtX(LONG x, bool clamp)
{
    LONG dx = x - METER_X0;
    if (dx < 0) {
        if (!clamp)
            return -1;
        dx = 0;
    }
    const LONG g = dx / GROUP_WIDTH;
    const LONG r = dx % GROUP_WIDTH;
    const LONG i = r > 93 ? 8 : std::min<LONG>(7, r / 11);
    const LONG track = 8 * g + i;
    if (track > RCDR_TRACKS - 1)
        return clamp ? RCDR_TRACKS - 1 : -1;
    return static_cast<int>(track);
}

void CPaneMeterBridge::ScrollToTrack(int track)
{
    if (LScroller* scroller = GetScroller())
        scroller->MakeVisible(STRIP_PITCH * track, STRIP_PITCH * track + STRIP_PITCH - 1);
}

bool CPaneMeterBridge::OnLButtonDown(UINT, CPoint point)
{
    const int track = TrackAtX(point.x, false);
    if (track < 0)
        return true;
    RequestCapture();
    ScrollToTrack(track);
    return true;
}

void CPaneMeterBridge::OnCaptureMove(UINT, CPoint point)
{
    ScrollToTrack(TrackAtX(point.x, true));
}
