// The buttons of the track strips and their side panel: play and solo of a
// column, the monitor-pan trio, the meter zoom buttons, the set-all buttons
// of the switch rows and solo clear. They draw the model, never the click:
// a refused write shows the unchanged value on the next tick. UI thread only.
#pragma once

#include "app/SquareSwitches.h"
#include "panes/LPaneStd.h"
#include "recorder/PrmBindings.h"

// Play switch of a column: toggles only while online.
class CPaneBtnTrkPlay : public CPaneBtnSqrLG {
public:
    CPaneBtnTrkPlay(LDataStream& stream, LPane* parent) : CPaneBtnSqrLG(stream, parent) {}
    void OnPressed() override;
};

// Solo switch of a column: online only; in solo mode "Last" the others go off.
class CPaneBtnTrkSolo : public CPaneBtnSqrLY {
public:
    CPaneBtnTrkSolo(LDataStream& stream, LPane* parent);
    void OnPressed() override;
    int GetTrack() const { return m_track; }

private:
    int m_track;
};

// One of the monitor-pan buttons of a column.
class CPaneBtnTrkMonPan : public LPaneImgBtn2sV {
public:
    static constexpr LONG IMAGE_ID = 146;

    CPaneBtnTrkMonPan(LDataStream& stream, LPane* parent, int xOffset, int value);

    virtual bool IsLit(int pan) = 0;
    void OnPressed() override;
    void LayoutFrames() override;
    LImageData* GetStateImage(CPoint& offset) override;
    int GetPosition(int index) override;

private:
    int m_xOffset;
    int m_value;
    CPrmListener m_pan;
};

class CPaneBtnTrkMonPanL : public CPaneBtnTrkMonPan {
public:
    CPaneBtnTrkMonPanL(LDataStream& stream, LPane* parent) : CPaneBtnTrkMonPan(stream, parent, 0, -63) {}
    bool IsLit(int pan) override { return pan < 0; }
};

class CPaneBtnTrkMonPanC : public CPaneBtnTrkMonPan {
public:
    CPaneBtnTrkMonPanC(LDataStream& stream, LPane* parent) : CPaneBtnTrkMonPan(stream, parent, 20, 0) {}
    bool IsLit(int pan) override { return pan == 0; }
};

class CPaneBtnTrkMonPanR : public CPaneBtnTrkMonPan {
public:
    CPaneBtnTrkMonPanR(LDataStream& stream, LPane* parent) : CPaneBtnTrkMonPan(stream, parent, 40, 63) {}
    bool IsLit(int pan) override { return pan > 0; }
};

// A zoom step of the strip meters; lit at its end of the range.
class CPaneBtnTrkMeterZoom : public LPaneImgBtn2sV {
public:
    CPaneBtnTrkMeterZoom(LDataStream& stream, LPane* parent, LONG imageId, int step);
    void Toggle() override;
    int GetPosition(int index) override;

private:
    int m_step;
};

class CPaneBtnTrkMeterZoomIn : public CPaneBtnTrkMeterZoom {
public:
    CPaneBtnTrkMeterZoomIn(LDataStream& stream, LPane* parent) : CPaneBtnTrkMeterZoom(stream, parent, 173, +1) {}
};

class CPaneBtnTrkMeterZoomOut : public CPaneBtnTrkMeterZoom {
public:
    CPaneBtnTrkMeterZoomOut(LDataStream& stream, LPane* parent) : CPaneBtnTrkMeterZoom(stream, parent, 174, -1) {}
};

// Turns one switch row on or off for every track; online it asks the unit.
class CPaneBtnSetAll : public LPaneImgBtn {
public:
    static constexpr LONG IMAGE_ID = 140;

    CPaneBtnSetAll(LDataStream& stream, LPane* parent);
    virtual bool IsEligible(int) { return true; }
    void OnPressed() override;

    int GetRow() const { return m_row; }
    int GetRequest() const { return m_request; }
    PrmID RowPrm(int track) const { return static_cast<PrmID>((0x5000 + m_row * 64 + track) << 14); }

private:
    int m_row;
    int m_request;
};

// Record row: only tracks with an input count.
class CPaneBtnSetAllRec : public CPaneBtnSetAll {
public:
    using CPaneBtnSetAll::CPaneBtnSetAll;
    bool IsEligible(int track) override;
};

// Lit while any solo is on; clears them all.
class CPaneBtnSoloClear : public LPaneImgBtn2sV {
public:
    static constexpr LONG IMAGE_ID = 142;

    CPaneBtnSoloClear(LDataStream& stream, LPane* parent);
    void OnPressed() override;
    int GetPosition(int) override { return m_any.GetCachedValue(); }

private:
    // Asked after every change: any of the 48 solo switches on.
    class AnySolo : public CPrmListener {
    public:
        explicit AnySolo(LPaneBase* pane);
        void AttachNotifier(LPrmNotifier* notifier) override;
        bool Refresh() override;
    };
    AnySolo m_any;
};

// Factories of the strip scripts.
LPane* SetAllFactory(LDataStream& stream, LPane* parent);
LPane* SetAllRecFactory(LDataStream& stream, LPane* parent);
LPane* SoloClearFactory(LDataStream& stream, LPane* parent);
LPane* MeterZoomInFactory(LDataStream& stream, LPane* parent);
LPane* MeterZoomOutFactory(LDataStream& stream, LPane* parent);
LPane* MonPanLFactory(LDataStream& stream, LPane* parent);
LPane* MonPanCFactory(LDataStream& stream, LPane* parent);
LPane* MonPanRFactory(LDataStream& stream, LPane* parent);
LPane* TrkPlayFactory(LDataStream& stream, LPane* parent);
LPane* TrkSoloFactory(LDataStream& stream, LPane* parent);
// A plain two-state button: image and argument from the script, toggling on click.
LPane* ImgBtn2sVFactory(LDataStream& stream, LPane* parent);
