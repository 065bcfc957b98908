// The marker window: the current song's markers in time order, with SET (a
// marker at the play position), UPDATE (the selected marker moved there),
// locate by the number cell or Enter, rename and retime in place, Delete.
// Free-floating and resizable, at most one, only while the unit is online;
// it disables no other window. UI thread only.
#pragma once

#include "app/GenList.h"
#include "panes/LKeyManager.h"
#include "panes/LWindow.h"
#include "recorder/MarkerManager.h"
#include "recorder/PrmBindings.h"
#include "recorder/TransportCtrl.h"

constexpr UINT IDD_MARKER = 511;
constexpr int MARKER_CLIENT_WIDTH = 326;
constexpr int MARKER_CLIENT_HEIGHT = 336;
constexpr LONG MARKER_BODY_ID = 1000;
constexpr LONG MARKER_SCROLLER_ID = 7;
// Editor tags: a name edit carries the marker number, a time edit the number + this.
constexpr LONG MARKER_TIME_TAG = 0x10000;

class LPopupEditCtrl;

class CPaneMarkerListHeader : public CPaneGenListHeader {
public:
    static constexpr LONG IMAGE_ID = 200;
    CPaneMarkerListHeader(LDataStream& stream, LPane* parent);
};

class CPaneMarkerListBody : public CPaneGenListBody,
                            public CMarkerListener,
                            public CTransportTimeListener,
                            public LKeyHandler {
public:
    static constexpr COLORREF ROW_CURRENT = RGB(130, 86, 32);
    static constexpr COLORREF TEXT_COLOR = RGB(255, 255, 255);
    static constexpr LONG NUMBER_RIGHT = 41;
    static constexpr LONG TIME_RIGHT = 284;
    static constexpr LONG TIME_RIGHT_INSET = 7;

    CPaneMarkerListBody(LDataStream& stream, LPane* parent);
    ~CPaneMarkerListBody() override;

    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;
    void PaintCell(LGraphPort* port, const CRect& cell, LONG index, bool current) override;
    int GetEditColumnAt(CPoint point, LONG row) override;
    bool GetColumnRange(int column, LONG& left, LONG& right) override;
    LPopupEditCtrl* CreateRowEditor(LONG row, int column, LVariString& startText) override;
    void OnPopupEditCommit(LPopupEditCtrl* editor) override;

    void OnMarkerChanged() override;
    void OnTransportTimeChanged() override;
    bool OnKeyDown(LONG& key) override;

    LONG GetPositionRow() const { return m_positionRow; }
    LONG GetSelectedNumber() const { return m_selected; }

private:
    void CommitName(LONG number, LPCSTR text);

    CPrmListener m_frameRate;
    LONG m_positionRow = 0;
    LONG m_selected = -1;
    LONG m_knownCount = 0;
};

class CDlgMarker : public CDlgWithRootPane {
public:
    // Raises the open window; otherwise opens one, only while online.
    static void OpenOrRaise();
    // The open window, if any.
    static CDlgMarker* GetOpen();

    CDlgMarker();
    ~CDlgMarker() override;

    CPaneMarkerListBody* GetBody() const;
};

// The marker entries of the application object.
void InstallMarkerEntries();
