#include "app/MainPanes.h"

#include <cstdio>
#include <cstring>

#include "app/MeterPanes.h"
#include "app/SongList.h"
#include "app/TitlePanes.h"
#include "app/TrackStrips.h"
#include "app/TransportBar.h"
#include "panes/LDataStreamPane.h"
#include "panes/LFrameDraw.h"
#include "panes/LGraphPort.h"
#include "recorder/PrmBindings.h"

namespace {

constexpr LONG MONITOR_GAIN_PRM = 0x20000500;

const LPaneRszFollowFit g_rszMonitorFrame(0x12);

LPane* DialLFactory(LDataStream& stream, LPane* parent)
{
    LPane* pane = LPaneFactoryOf<CPaneDialL>(stream, parent);
    if (pane)
        pane->SetTransparent(true);
    return pane;
}

LPaneScriptBuilder& MonitorGain(LPaneScriptBuilder& s)
{
    return s.Bind(&LValueCtrlOwner::BindValueCtrlBinder).Pointer(&CValueCtrlPrm::Create).Int32(MONITOR_GAIN_PRM);
}

// The left column: title, song list, project information, monitor section.
void LeftColumn(LPaneScriptBuilder& s)
{
    s.Create(&LPaneFactoryOf<CPaneProjectTitle>, 0, 0, 0, 108).RszFollow(&g_rszStretchX);
    s.Children()
        .Create(&LPaneFactoryOf<CPaneBtnPrjList>, 6, 6, 0, 0)
        .Create(&LPaneFactoryOf<CPaneBtnPrjSave>, 230, 6, 0, 0).RszFollow(&g_rszMoveX)
        .End();
    s.Create(&LPaneFactoryOf<CPaneSongListFrame>, 0, 108, -1, 188);
    s.Children();
    s.Create(&LPaneFactoryOf<CPaneSongListView>, 0, 17, -12, -12).Op32(0).Op32(-2).RszFollow(&g_rszStretchXY);
    s.Children().Create(&LPaneFactoryOf<CPaneSongListBody>, 0, 0, 582, -1).End();
    s.Create(&LPaneFactoryOf<CPaneScrollBarV>, 274, 0, 0, -12);
    LScrollListener::BindScroller(s, -1, 1);
    s.Create(&LPaneFactoryOf<CPaneScrollBarH>, 0, 177, -12, 0);
    LScrollListener::BindScroller(s, -1, 0);
    s.Create(&LPaneFactoryOf<CPaneSongListHeader>, 0, 0, -12, 17);
    LScrollListener::BindScroller(s, -1, 0);
    s.End();
    s.Create(&LPaneFactoryOf<CPanePrjInfoFrame>, 0, 296, -1, 269);
    s.Create(&LPaneFactoryOf<CPaneMonitorFrame>, 0, 565, 0, -1);
    s.Children();
    s.Create(&DialLFactory, 16, 34, 0, 0);
    MonitorGain(s);
    s.Create(&LPaneFactoryOf<CPaneValueBoxMonGain>, 52, 54, 0, 0);
    MonitorGain(s);
    s.Create(&LPaneFactoryOf<CPaneLevelMeterHML>, 124, 42, 0, 0).Op16(METER_NUMBER_MONITOR_L);
    s.Create(&LPaneFactoryOf<CPaneLevelMeterHMR>, 124, 54, 0, 0).Op16(METER_NUMBER_MONITOR_R);
    s.End();
}

// The strip area with the meter bridge.
void StripArea(LPaneScriptBuilder& s)
{
    s.Create(&LPaneFactoryOf<CPaneImgSpacerH>, 0, 107, -1, 10).Op32(176).Op32(0).RszFollow(&g_rszStretchX);
    s.Create(&TrkStripViewFactory, 62, 117, -12, -12).Op32(5).Op32(6).RszFollow(&g_rszStretchXY);
    s.Children()
        .Create(&TrkStripFrmFactory, 0, 0, 0, -1)
        .Children()
        .Create(&TrkStripHeaderFactory, 0, 0, 0, 32)
        .Create(&TrkStripMeterFactory, 0, 32, 0, 620)
        .End()
        .End();
    s.Create(&LPaneFactoryOf<CPaneScrollBarV>, 645, 117, 0, -12);
    LScrollListener::BindScroller(s, -1, 6);
    s.Create(&LPaneFactoryOf<CPaneScrollBarH>, 62, 626, -12, 0);
    LScrollListener::BindScroller(s, -1, 5);
    s.Create(&LPaneFactoryOf<CPaneScrollBarCorner>, 645, 626, 0, 0);
    s.Create(&LPaneFactoryOf<CPaneBgTrkStripSide>, 0, 117, 62, -1);
    s.Children().Create(&TrkStripSideFactory, 0, 0, 61, 977).End();
    s.Create(&LPaneFactoryOf<CPaneMeterBridge>, 0, 0, 0, 0).RszFollow(&g_rszCenterX);
}

}  // namespace

// ---- monitor section -------------------------------------------------------------------

void CMonGainFormatter::Format(int value, char* buffer, int size)
{
    if (size <= 0)
        return;
    char text[16];
    if (value < 0)
        std::snprintf(text, sizeof text, "---");
    else
        std::snprintf(text, sizeof text, "%d", value - 36);
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

CPaneValueBoxMonGain::CPaneValueBoxMonGain(LDataStream& stream, LPane* parent) : CPaneValueBox(stream, parent)
{
    SetFormatter(&m_format);
}

CPaneMonitorFrame::CPaneMonitorFrame(LDataStream& stream, LPane* parent)
    : CPaneImageRollLeft(stream, parent, IMAGE_ID, 10)
{
    SetRszFollow(&g_rszMonitorFrame);
}

// ---- root ------------------------------------------------------------------------------

CPaneCenterSplitter* FindCenterSplitter(LPane* root)
{
    return root ? dynamic_cast<CPaneCenterSplitter*>(root->FindPaneById(CPaneCenterSplitter::OWN_ID)) : nullptr;
}

void CPaneRoot::OnSizeChanged(SIZE oldSize)
{
    LPaneRoot::OnSizeChanged(oldSize);
    if (CPaneCenterSplitter* splitter = FindCenterSplitter(this))
        splitter->ApplyLimits();
}

bool CPaneRoot::OnLButtonDown(UINT flags, CPoint point)
{
    LMouseHandler::OnLButtonDown(flags, point);
    return false;
}

// ---- script ----------------------------------------------------------------------------

const BYTE* MainPaneScript()
{
    static const LPaneScriptBuilder* script = [] {
        auto* s = new LPaneScriptBuilder;   // the windows keep its address for the run
        s->Create(&LPaneFactoryOf<LPaneFrameFill>, 0, 0, -1, -44)
            .OpPtr(static_cast<LFrameDraw*>(&g_frameMainBack))
            .OpPtr(nullptr)
            .RszFollow(&g_rszStretchXY);
        s->Children();
        s->Create(&LPaneFactoryOf<LPaneFrameDraw>, 7, 7, 289, -8)
            .OpPtr(static_cast<LFrameDraw*>(&g_frameMainPanel))
            .OpPtr(nullptr)
            .RszFollow(&g_rszStretchY)
            .SetId(CPaneCenterSplitter::LEFT_ID);
        s->Children();
        LeftColumn(*s);
        s->End();
        s->Create(&LPaneFactoryOf<CPaneMeterBridgeFrm>, 302, 7, -8, -8)
            .OpPtr(static_cast<LFrameDraw*>(&g_frameMainPanel))
            .OpPtr(nullptr)
            .SetId(CPaneCenterSplitter::RIGHT_ID);
        s->Children();
        StripArea(*s);
        s->End();
        s->Create(&LPaneFactoryOf<CPaneCenterSplitter>, 296, 7, 7, -8).RszFollow(&g_rszStretchY);
        s->End();
        s->Create(&LPaneFactoryOf<CPaneTransportFrm>, 0, 655, -1, 43);
        s->End();
        return s;
    }();
    return script->GetBytes();
}
