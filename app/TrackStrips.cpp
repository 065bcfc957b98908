/*
 * Builds, lays out and paints the scrolled area of track columns and the side panel beside it. A
 * section runs one pane script once per track, with CurBuildTrack naming the column being built.
 * The frame stacks four sections, and its Relayout and the side panel's both start from
 * BelowMeterTop and the preamp switch, which keeps the two in step. The view holds the focused
 * column, moved by presses and arrow keys, and the header highlights it. A zoom change rebuilds
 * the meters, while the preamp section is merely shown or hidden. The scripts at the end are
 * written at first use and kept.
 */
#include "app/TrackStrips.h"

#include <algorithm>
#include <cstdio>

#include "app/MeterPanes.h"
#include "app/OstrelHelmApp.h"
#include "app/RoutingMenu.h"
#include "app/SquareSwitches.h"
#include "app/StripValueCtrls.h"
#include "app/TrackButtons.h"
#include "panes/LDataStreamPane.h"
#include "panes/LGraphPort.h"
#include "panes/LPaneRoot.h"
#include "panes/LTextFont.h"
#include "recorder/LevelMeter.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmRW.h"

// Zoom step of the strip meters, 0 to ZOOM_MAX, shared by the zoom buttons, the listeners and the
// layout. BindVar and BindZoom take its address, and its type must match the
// LValueCtrlVar<unsigned char> used there.
unsigned char TrkMeterZoom = 0;
// Track whose column is being built. Panes must take it while they are constructed: after
// BuildStrips it rests at the last track, which is also its starting value.
int CurBuildTrack = trkstrip::TRACKS - 1;

namespace {

// Top of whatever comes below the meters, by zoom; each step adds 117. The 184 of zoom 0 appears
// again in SideScript as the y of the size-parameter pane.
constexpr int kBelowMeterTop[trkstrip::ZOOM_MAX + 1] = {184, 301, 418, 535, 652};
constexpr LONG kScaleImageFirst = 182;
constexpr LONG kParamsImage = 138;

// The section lines: one after every column.
void PaintColumnLines(LGraphPort* port, const CRect& rect)
{
    for (int x = trkstrip::COLUMN_WIDTH; x < trkstrip::SECTION_WIDTH + trkstrip::COLUMN_WIDTH; x += trkstrip::PITCH)
        port->FillSolidRect(CRect(x, rect.top, x + 1, rect.bottom), RGB(0, 0, 0));
}

void HLine(LGraphPort* port, const CRect& rect, int y)
{
    port->FillSolidRect(CRect(rect.left, y, rect.right, y + 1), RGB(0, 0, 0));
}

// A port straight over a device context (a cache bitmap's own).
class CDCPort : public LGraphPort {
public:
    // Only borrows the context, so the bitmap that owns it must outlive the port.
    explicit CDCPort(CDC* dc) { m_dc = dc; }
};

// Text centred on x: the pen at x less half its width.
void DrawCentred(LGraphPort* port, LTextFont* font, LPCSTR text, int x, int y)
{
    port->SetFont(font);
    port->MoveTo(x - font->GetTextWidth(text) / 2, y);
    port->DrawText(text);
}

}  // namespace

// ---- geometry ---------------------------------------------------------------------------

int trkstrip::BelowMeterTop(int zoom)
{
    return kBelowMeterTop[std::clamp(zoom, 0, ZOOM_MAX)];
}

bool trkstrip::PreampSectionShown()
{
    return GetTxPrmRW().GetValue(PRMID_PRJ_PA_SECTION) != 0;
}

// ---- listeners --------------------------------------------------------------------------

CTrkMeterZoomListener::CTrkMeterZoomListener() : m_zoom(*this)
{
    m_zoom.BindVar(&TrkMeterZoom);
}

CPrmListenerPreampSw::CPrmListenerPreampSw(LPrmListener* parent) : CPrmListener(parent)
{
    SetPrm(PrmKeyOf(PRMID_PRJ_PA_SECTION));
}

// ---- focus ------------------------------------------------------------------------------

void CTrkStripFocusCursor::SetColumn(int column)
{
    // Callers may pass a column outside the tracks: with 48 of them, 45 + 8 becomes 47 and 3 - 8
    // becomes 0.
    column = std::clamp(column, 0, trkstrip::TRACKS - 1);
    const int old = GetColumn();
    m_column = column;
    if (old != column)
        NotifyListeners();
}

void CTrkStripFocusListener::AttachToView()
{
    // Without a view among the ancestors the listener stays unattached and GetFocusColumn gives
    // -1, which matches no column, so nothing is highlighted.
    if (auto* view = dynamic_cast<CPaneTrkStripView*>(m_pane->FindAncestor(trkstrip::VIEW_ID)))
        SetCursor(view);
}

void CTrkStripFocusListener::OnCursorChanged()
{
    m_pane->RedrawLater();
}

int CTrkStripFocusListener::GetFocusColumn() const
{
    const auto* cursor = dynamic_cast<const CTrkStripFocusCursor*>(GetCursor());
    return cursor ? cursor->GetColumn() : -1;
}

// ---- sections ---------------------------------------------------------------------------

CPaneTrkStripSection::CPaneTrkStripSection(LDataStream& stream, LPane* parent) : LPaneOffScreen(stream, parent)
{
    SetFollowSize(true);
    Resize(trkstrip::SECTION_WIDTH, GetHeight(), true);
}

CPaneTrkStripSection::CPaneTrkStripSection(LPane* parent, int y, int height)
    : LPaneOffScreen(parent, CRect(0, y, trkstrip::SECTION_WIDTH, y + height))
{
    SetFollowSize(true);
}

// Runs the script once per track. m_client is the area the script's positions count from and moves
// on by one PITCH each time, so x 19 in the script lands at 2 * PITCH + 19 for the third track.
// OnStripBuilt gets the track number with the pane so that a section can connect the two.
void CPaneTrkStripSection::BuildStrips(const BYTE* script)
{
    _LBuildPanesNestCount nest;
    LBuildPanesNestCount guard(this, true);
    m_building = true;
    m_client = CRect(0, 0, trkstrip::COLUMN_WIDTH, GetHeight());
    for (int t = 0; t < trkstrip::TRACKS; ++t) {
        CurBuildTrack = t;
        if (LPane* pane = LDataStreamPane::BuildPanes(script, this))
            OnStripBuilt(t, pane);
        m_client.OffsetRect(trkstrip::PITCH, 0);
    }
    m_building = false;
    // The off-screen picture does not show the new strips until it is drawn again.
    SetDirty();
}

void CPaneTrkStripSection::Paint(LGraphPort* port)
{
    const CRect rect = GetLocalRect();
    port->FillSolidRect(rect, trkstrip::BACK_COLOR);
    PaintColumnLines(port, rect);
}

CPaneTrkStripHeader::CPaneTrkStripHeader(LDataStream& stream, LPane* parent)
    : CPaneTrkStripSection(stream, parent), m_focus(this)
{
}

void CPaneTrkStripHeader::OnCreated(LDataStream& stream)
{
    CPaneTrkStripSection::OnCreated(stream);
    m_focus.AttachToView();
    BuildStrips(trkstrip::HeaderScript());
}

void CPaneTrkStripHeader::FocusPart::OnCursorChanged()
{
    // The highlight is part of the off-screen picture, so that has to be marked first; a plain
    // redraw would copy the old one.
    m_header->SetDirty();
    CTrkStripFocusListener::OnCursorChanged();
}

void CPaneTrkStripHeader::Paint(LGraphPort* port)
{
    CPaneTrkStripSection::Paint(port);
    const CRect rect = GetLocalRect();
    HLine(port, rect, rect.bottom - 1);
    const int focus = m_focus.GetFocusColumn();
    port->SetColors(RGB(255, 255, 255), CLR_NONE);
    for (int c = 0; c < trkstrip::TRACKS; ++c) {
        // Middle of the column. The highlight reaches 36 to each side, so column 0 covers x 0 to
        // 71, and it is 15 high, clear of the routing button that HeaderScript puts at y 16.
        const int x = 36 + trkstrip::PITCH * c;
        if (c == focus)
            port->FillSolidRect(CRect(x - 36, 0, x + 36, 15), trkstrip::FOCUS_COLOR);
        char text[8];
        std::snprintf(text, sizeof text, "%d", c + 1);
        DrawCentred(port, &WinFontArial12, text, x, 1);
    }
}

CPaneTrkStripMeter::CPaneTrkStripMeter(LDataStream& stream, LPane* parent) : CPaneTrkStripSection(stream, parent)
{
    for (int z = 0; z <= trkstrip::ZOOM_MAX; ++z)
        m_scales[z] = LImageDataRef(kScaleImageFirst + z, 0);
}

void CPaneTrkStripMeter::OnCreated(LDataStream& stream)
{
    CPaneTrkStripSection::OnCreated(stream);
    OnTrkMeterZoomChanged();
}

LImageData* CPaneTrkStripMeter::GetScale(int zoom)
{
    LImageData* scale = m_scales[zoom].GetImage();
    if (!scale)
        return nullptr;
    // The scale blended once onto the section's ground, then copied 48 times.
    LImageDataBmpOffScr& cache = m_scaleCache[zoom];
    // Made at the first paint of a zoom and then kept. If the bitmap gives no context, the scale
    // itself is returned and gets blended for each column instead.
    if (!cache.GetDC()) {
        cache.Create(scale->GetSize());
        CDC* dc = cache.GetDC();
        if (!dc)
            return scale;
        CDCPort cachePort(dc);
        const CRect all(CPoint(0, 0), scale->GetSize());
        // Must be the colour CPaneTrkStripSection::Paint fills with, because the blended edges are
        // fixed in the copy.
        cachePort.FillSolidRect(all, trkstrip::BACK_COLOR);
        scale->Draw(&cachePort, &all);
    }
    return &cache;
}

void CPaneTrkStripMeter::Paint(LGraphPort* port)
{
    CPaneTrkStripSection::Paint(port);
    LImageData* scale = GetScale(std::clamp<int>(TrkMeterZoom, 0, trkstrip::ZOOM_MAX));
    if (!scale)
        return;
    for (int c = 0; c < trkstrip::TRACKS; ++c) {
        const int x = 24 + trkstrip::PITCH * c;
        // The top at 10 is the same as that of the meter panes in MeterEntry, so scale and meter
        // line up.
        const CRect dst(x, 10, x + scale->GetWidth(), 10 + scale->GetHeight());
        scale->Draw(port, &dst);
    }
}

void CPaneTrkStripMeter::OnStripBuilt(int track, LPane* pane)
{
    if (auto* meter = dynamic_cast<CLvMeterListener*>(pane)) {
        // A meter attached earlier is left before the track's own is taken. The numbering is
        // shifted by two: track 0 takes meter 2 and track 47 takes meter 49.
        meter->Detach();
        meter->Attach(GetLevelMeterManager().GetMeter(track + 2));
    }
}

void CPaneTrkStripMeter::OnTrkMeterZoomChanged()
{
    const int zoom = std::clamp<int>(TrkMeterZoom, 0, trkstrip::ZOOM_MAX);
    _LBuildPanesNestCount nest;
    LBuildPanesNestCount guard(this, true);
    // The order matters: BuildStrips takes the column height from GetHeight, and the old strips
    // must go first or the new ones would lie over them.
    Resize(GetWidth(), trkstrip::MeterHeight(zoom), false);
    // Every meter goes with its pane; the listeners leave their meters as they do.
    DestroyChildren();
    BuildStrips(trkstrip::MeterScript(zoom));
    m_builtZoom = zoom;
    SetDirty();
}

void CPaneTrkStripPreamp::OnCreated(LDataStream& stream)
{
    CPaneTrkStripSection::OnCreated(stream);
    // Built even while the section is switched off, so that showing it later needs no rebuild.
    BuildStrips(trkstrip::PreampScript());
}

void CPaneTrkStripParams::OnCreated(LDataStream& stream)
{
    CPaneTrkStripSection::OnCreated(stream);
    // The column's background is opaque: a plain copy, not an alpha blend, 48 times a repaint.
    if (LImageData* image = LImageDataRef(kParamsImage, 0).GetImage())
        image->Prepare();
    BuildStrips(trkstrip::ParamsScript());
}

// ---- frame ------------------------------------------------------------------------------

CPaneTrkStripFrm::CPaneTrkStripFrm(LDataStream& stream, LPane* parent) : LPane(stream, parent), m_switch(this)
{
}

void CPaneTrkStripFrm::OnCreated(LDataStream& stream)
{
    LPane::OnCreated(stream);
    Resize(trkstrip::FRAME_WIDTH, GetHeight(), true);
}

// After the script's header and meter sections, so the four stack in order.
void CPaneTrkStripFrm::OnChildrenCreated(LDataStream& stream)
{
    LPane::OnChildrenCreated(stream);
    // m_params marks the two sections as made; a second call must not add another pair.
    if (m_params)
        return;
    const int b = trkstrip::BelowMeterTop(TrkMeterZoom);
    m_preamp = new (std::nothrow) CPaneTrkStripPreamp(this, b, trkstrip::PREAMP_HEIGHT);
    // These two sections do not come from a script, so OnCreated, which builds their strips, has
    // to be called by hand.
    if (m_preamp)
        m_preamp->OnCreated(NullDataStream);
    m_params = new (std::nothrow) CPaneTrkStripParams(this, b + trkstrip::PREAMP_HEIGHT, trkstrip::PARAMS_HEIGHT);
    if (m_params)
        m_params->OnCreated(NullDataStream);
    Relayout();
}

// Places the preamp and parameter sections from the current zoom and switch. At zoom 0 with the
// preamp shown, it goes to 184 and the parameters to 184 + PREAMP_HEIGHT; with it hidden, the
// parameters move up to 184 and the frame gets shorter by PREAMP_HEIGHT.
void CPaneTrkStripFrm::Relayout()
{
    int b = trkstrip::BelowMeterTop(TrkMeterZoom);
    if (m_preamp) {
        if (trkstrip::PreampSectionShown()) {
            m_preamp->SetRect(CRect(CPoint(0, b), CSize(m_preamp->GetWidth(), m_preamp->GetHeight())), true);
            m_preamp->Show(true);
            b += trkstrip::PREAMP_HEIGHT;
        } else {
            m_preamp->Show(false);
        }
    }
    if (m_params)
        m_params->SetRect(CRect(CPoint(0, b), CSize(m_params->GetWidth(), m_params->GetHeight())), true);
    Resize(GetWidth(), b + trkstrip::PARAMS_HEIGHT, true);
    if (LPaneRoot* root = GetRoot()) {
        if (LScroller* v = root->FindScroller(trkstrip::V_SCROLLER_ID)) {
            // The range follows the frame's new height. The position is written back afterwards so
            // that it can be fitted to a shorter range, and the notification lets followers such
            // as the side panel move along.
            v->SetRange(0, GetHeight() - 1);
            v->SetPos(v->GetPos());
            v->NotifyChanged();
        }
    }
    RedrawLater();
}

// ---- view -------------------------------------------------------------------------------

CPaneTrkStripView::CPaneTrkStripView(LDataStream& stream, LPane* parent)
    : LPaneScrollView(stream, parent), CTrkStripFocusCursor(this)
{
    // Set in the constructor, before the children exist, because the header looks for this id from
    // its OnCreated.
    SetId(trkstrip::VIEW_ID);
    SetRszFollow(&g_rszStretchXY);
}

CPaneTrkStripView::~CPaneTrkStripView()
{
    // The child panes outlive this body, so they must drop their pointer to the view here.
    LMouseHandler::ClearObserverInSubtree(this, this);
}

void CPaneTrkStripView::OnChildrenCreated(LDataStream& stream)
{
    LPaneScrollView::OnChildrenCreated(stream);
    if (LScroller* h = GetHScroller()) {
        h->SetLineStep(trkstrip::PITCH);
        h->SetPageStep(8 * trkstrip::PITCH);
    }
    if (LScroller* v = GetVScroller())
        v->SetLineStep(trkstrip::PITCH);
    // Lets presses on child panes reach OnChildLButtonDown, so that using a control also moves the
    // focus to its column. The children have to exist first.
    LMouseHandler::SetObserverInSubtree(this, this);
}

LONG CPaneTrkStripView::GetContentHeight() const
{
    const LPane* content = GetContent();
    return content ? content->GetHeight() - 1 : 0;
}

void CPaneTrkStripView::Paint(LGraphPort* port)
{
    port->FillSolidRect(GetLocalRect(), trkstrip::BACK_COLOR);
}

// Also when the column stays: a press on a half-hidden focused column reveals it.
void CPaneTrkStripView::SetColumn(int column)
{
    CTrkStripFocusCursor::SetColumn(column);
    MakeColumnVisible();
}

void CPaneTrkStripView::OnCursorChanged()
{
    LCursor::OnCursorChanged();
    MakeColumnVisible();
}

void CPaneTrkStripView::MakeColumnVisible()
{
    const int c = GetColumn();
    if (c >= 0 && GetHScroller())
        GetHScroller()->MakeVisible(trkstrip::PITCH * c, trkstrip::PITCH * c + trkstrip::COLUMN_WIDTH);
}

bool CPaneTrkStripView::OnKeyDown(LONG& key)
{
    // PressAt gives the view the focus; without it the key is left to others.
    if (!HasFocus())
        return false;
    const int step = (key & LKEY_MOD_SHIFT) ? 8 : 1;
    switch (GetKeyCode(key)) {
    case LKEY_LEFT:
        SetColumn(GetColumn() - step);
        return true;
    case LKEY_RIGHT:
        SetColumn(GetColumn() + step);
        return true;
    default:
        return false;
    }
}

void CPaneTrkStripView::PressAt(LONG localX)
{
    // localX counts from the view's visible edge, so the scroll position is added before dividing:
    // scrolled by 2 * PITCH, a press at 0 gives column 2. SetColumn clamps a press to the right of
    // the last column.
    const LONG scroll = GetHScroller() ? GetHScroller()->GetPos() : 0;
    SetColumn(static_cast<int>((localX + scroll) / trkstrip::PITCH));
    if (LPaneRoot* root = LPane::GetRoot())
        root->SetFocusCursor(this);
}

bool CPaneTrkStripView::OnLButtonDown(UINT, CPoint point)
{
    PressAt(point.x);
    return true;
}

bool CPaneTrkStripView::OnChildLButtonDown(UINT, CPoint windowPoint, bool)
{
    // The point arrives in window coordinates, while PressAt expects the view's own.
    PressAt(LMouseHandler::PointToLocal(windowPoint).x);
    return true;
}

// ---- side panel -------------------------------------------------------------------------

CPaneMeterBridgeFrm::CPaneMeterBridgeFrm(LDataStream& stream, LPane* parent) : LPaneFrameDraw(stream, parent)
{
    SetRszFollow(&g_rszStretchXY);
}

void CPaneMeterBridgeFrm::Paint(LGraphPort* port)
{
    LPaneFrameDraw::Paint(port);
    CRect band = GetClientRect();
    // At most 107 high; a client area lower than that is filled whole.
    band.bottom = std::min(band.bottom, band.top + 107);
    port->FillSolidRect(band, trkstrip::SIDE_COLOR);
}

CPaneBgTrkStripSide::CPaneBgTrkStripSide(LDataStream& stream, LPane* parent) : LPane(stream, parent)
{
    SetRszFollow(&g_rszStretchY);
}

void CPaneBgTrkStripSide::Paint(LGraphPort* port)
{
    const CRect rect = GetLocalRect();
    port->FillSolidRect(CRect(rect.right - 1, rect.top, rect.right, rect.bottom), RGB(0, 0, 0));
}

CPaneTrkStripSide::CPaneTrkStripSide(LDataStream& stream, LPane* parent) : LPane(stream, parent), m_switch(this)
{
}

void CPaneTrkStripSide::OnCreated(LDataStream& stream)
{
    LPane::OnCreated(stream);
    // The panes must exist before Relayout, which finds them by id. The scroller is the one the
    // frame's Relayout adjusts, so the panel moves with the strips.
    LDataStreamPane::BuildPanes(trkstrip::SideScript(), this);
    if (LPaneRoot* root = GetRoot())
        SetScroller(root->FindScroller(trkstrip::V_SCROLLER_ID));
    Relayout();
}

void CPaneTrkStripSide::Relayout()
{
    int b = trkstrip::BelowMeterTop(TrkMeterZoom);
    // The switch stands 35 above the end of the meters: y 149 at zoom 0, as in SideScript, and 266
    // at zoom 1.
    if (LPane* sw = FindPaneById(trkstrip::PREAMP_SWITCH_ID))
        sw->SetRect(CRect(CPoint(4, b - 35), CSize(sw->GetWidth(), sw->GetHeight())), true);
    if (trkstrip::PreampSectionShown())
        b += trkstrip::PREAMP_HEIGHT;
    // Same y as the frame's parameter section, so the set-all buttons stay beside their rows.
    if (LPane* size = FindPaneById(trkstrip::SIZE_PARAMS_ID))
        size->SetRect(CRect(CPoint(0, b), CSize(size->GetWidth(), size->GetHeight())), true);
    RedrawLater();
}

void CPaneTrkStripSide::OnScrollChanged(LScroller* scroller)
{
    if (!scroller)
        return;
    // Moves the whole panel against the scroll: position 100 puts its top at -100. x stays 0, so
    // it does not move sideways.
    SetRect(CRect(CPoint(0, -scroller->GetPos()), CSize(GetWidth(), GetHeight())), true);
}

void CPaneTrkStripSide::Paint(LGraphPort* port)
{
    const CRect rect = GetLocalRect();
    port->FillSolidRect(rect, trkstrip::SIDE_COLOR);
    HLine(port, rect, 31);
}

void CPaneTrkStripSizeParams::Paint(LGraphPort* port)
{
    const CRect rect = GetLocalRect();
    port->FillSolidRect(CRect(rect.left, rect.top + 1, rect.right, rect.bottom - 1), trkstrip::SIDE_COLOR);
    for (int y : {0, 31, 134})
        HLine(port, rect, y);
    HLine(port, rect, rect.bottom - 1);
}

// ---- factories --------------------------------------------------------------------------

LPane* TrkStripViewFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneTrkStripView>(stream, parent);
}

LPane* TrkStripFrmFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneTrkStripFrm>(stream, parent);
}

LPane* TrkStripHeaderFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneTrkStripHeader>(stream, parent);
}

LPane* TrkStripMeterFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneTrkStripMeter>(stream, parent);
}

LPane* TrkStripSideFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<CPaneTrkStripSide>(stream, parent);
}

// ---- scripts ----------------------------------------------------------------------------

namespace {

template <class Ctrl>
LPaneScriptBuilder& BindPrm(LPaneScriptBuilder& s, PrmID base)
{
    return s.Bind(&LValueCtrlOwner::BindValueCtrlBinder).Pointer(&Ctrl::Create).Int32(base);
}

LPaneScriptBuilder& BindZoom(LPaneScriptBuilder& s)
{
    return s.Bind(&LValueCtrlOwner::BindValueCtrlBinder)
        .Pointer(&LValueCtrlVar<unsigned char>::Create)
        .Pointer(&TrkMeterZoom)
        .Byte(0)
        .Byte(trkstrip::ZOOM_MAX);
}

template <class Meter>
void MeterEntry(LPaneScriptBuilder& s)
{
    s.Create(&LPaneFactoryOf<Meter>, 27, 10, 0, 0).Op16(0);
    s.End();
}

// A script written once; the panes keep its address for the run.
template <class Fill>
const LPaneScriptBuilder* Written(Fill fill)
{
    auto* s = new LPaneScriptBuilder;
    fill(*s);
    return s;
}

}  // namespace

const BYTE* trkstrip::HeaderScript()
{
    static const LPaneScriptBuilder* const script = Written([](LPaneScriptBuilder& s) {
        s.Create(&LPaneFactoryOf<CPaneBtnTrkRoutingIn>, 0, 16, 0, 0);
        s.End();
    });
    return script->GetBytes();
}

const BYTE* trkstrip::MeterScript(int zoom)
{
    // The scripts for all zooms are written at the first call, whichever is asked for. Their order
    // must match kBelowMeterTop and the scale images, which the same zoom indexes.
    static const LPaneScriptBuilder* const scripts[ZOOM_MAX + 1] = {
        Written(&MeterEntry<CPaneLevelMeterVM>),  Written(&MeterEntry<CPaneLevelMeterVZ2>),
        Written(&MeterEntry<CPaneLevelMeterVZ3>), Written(&MeterEntry<CPaneLevelMeterVZ4>),
        Written(&MeterEntry<CPaneLevelMeterVZ5>),
    };
    return scripts[std::clamp(zoom, 0, ZOOM_MAX)]->GetBytes();
}

const BYTE* trkstrip::PreampScript()
{
    // Each Children needs an End of its own and the script one more, hence two at the bottom.
    static const LPaneScriptBuilder* const script = Written([](LPaneScriptBuilder& s) {
        s.Create(&LPaneFactoryOf<CPaneTrkStripPreampBox>, 0, 0, 0, 0);
        s.Children();
        s.Create(&LPaneFactoryOf<CPaneBtnSqrMR>, 8, 12, 0, 0);
        BindPrm<CValueCtrl_Preamp>(s, PRM_PHANTOM);
        s.Create(&LPaneFactoryOf<CPaneBtnSqrMY>, 42, 12, 0, 0);
        BindPrm<CValueCtrl_Preamp>(s, PRM_PAD);
        s.Create(&LPaneFactoryOf<CPaneDialPaGain>, 1, 42, 0, 0);
        BindPrm<CValueCtrl_Preamp>(s, PRM_GAIN);
        s.Create(&LPaneFactoryOf<CPaneValueBoxPaGain>, 37, 62, 0, 0);
        BindPrm<CValueCtrl_PreampGain>(s, PRM_GAIN);
        s.End();
        s.End();
    });
    return script->GetBytes();
}

const BYTE* trkstrip::ParamsScript()
{
    static const LPaneScriptBuilder* const script = Written([](LPaneScriptBuilder& s) {
        s.Create(&LPaneFactoryOf<LPaneImage>, 0, 0, 0, 0).Op32(kParamsImage).Op32(0);
        s.Children();
        s.Create(&ImgBtn2sVFactory, 7, 7, 0, 0).Op32(172).Op32(0);
        // The id is row 8 of track 0 as CPaneBtnSetAll::RowPrm computes it: (0x5000 + 8 * 64) <<
        // 14 = 0x14800000. The three switches after it are rows 7, 6 and 3 in the same way.
        BindPrm<CValueCtrlPrm_Track>(s, 0x14800000).Transparent();
        s.Create(&LPaneFactoryOf<CPaneBtnSqrLR>, 19, 46, 0, 0);
        BindPrm<CValueCtrlPrm_Track>(s, 0x14700000);
        s.Create(&TrkPlayFactory, 19, 96, 0, 0);
        BindPrm<CValueCtrlPrm_Track>(s, 0x14600000);
        s.Create(&TrkSoloFactory, 19, 147, 0, 0);
        BindPrm<CValueCtrlPrm_Track>(s, 0x14300000);
        // Holder for the three pan buttons, 3 * 20 wide; their x counts from its left edge.
        s.Create(&LPaneFactoryOf<LPane>, 6, 185, 60, 18);
        s.Children()
            .Create(&MonPanLFactory, 0, 0, 0, 0)
            .Create(&MonPanCFactory, 20, 0, 0, 0)
            .Create(&MonPanRFactory, 40, 0, 0, 0)
            .End();
        s.Create(&LPaneFactoryOf<CPaneBtnTrkRoutingOut>, 0, 214, 0, 0);
        s.Create(&LPaneFactoryOf<CPaneTrackName>, 0, 230, 72, 15);
        s.End();
        s.End();
    });
    return script->GetBytes();
}

const BYTE* trkstrip::SideScript()
{
    static const LPaneScriptBuilder* const script = Written([](LPaneScriptBuilder& s) {
        s.Create(&MeterZoomInFactory, 11, 42, 0, 0);
        BindZoom(s);
        s.Create(&MeterZoomOutFactory, 11, 72, 0, 0);
        BindZoom(s);
        s.Create(&ImgBtn2sVFactory, 4, 149, 0, 0).Op32(148).Op32(0);
        BindPrm<CValueCtrlPrm>(s, PRMID_PRJ_PA_SECTION).Transparent().SetId(PREAMP_SWITCH_ID);
        s.Create(&LPaneFactoryOf<CPaneTrkStripSizeParams>, 0, 184, -1, 214).SetId(SIZE_PARAMS_ID);
        s.Children();
        // Row, then request, in the order the constructor reads them. Rows 8, 7 and 6 are the
        // first three switches of ParamsScript, so the two scripts have to agree.
        s.Create(&SetAllFactory, 6, 3, 0, 0).Op16(8).Op16(20);
        s.Create(&SetAllRecFactory, 6, 49, 0, 0).Op16(7).Op16(18);
        s.Create(&SetAllFactory, 6, 99, 0, 0).Op16(6).Op16(19);
        s.Create(&SoloClearFactory, 4, 146, 0, 0);
        s.End();
        s.End();
    });
    return script->GetBytes();
}
