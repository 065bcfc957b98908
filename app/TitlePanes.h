// The top of the main window's left column, what the recorder holds: the
// title (project, current song with its length, date and track count) with
// the project-list and save buttons, and the information frame below the
// song list (clock source and lock, sampling frequency, the four network
// ports' links, remaining recording time with the free space, disk load),
// whose header drags against the song list. UI thread only.
#pragma once

#include <memory>

#include "app/CommonWidgets.h"
#include "app/DlgProgress.h"
#include "panes/LImageData.h"
#include "panes/LMouseHandler.h"
#include "panes/LScroller.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmBindings.h"

class LTextFont;

// ---- title ------------------------------------------------------------------------------

class CPaneProjectTitle : public CPaneImageRollLeft {
public:
    static constexpr LONG IMAGE_ID = 136;
    static constexpr LONG NAME_CLIP_RIGHT = 60;   // the buttons' strip
    static constexpr LONG TRACKS_RIGHT = 275;
    static constexpr COLORREF PROJECT_COLOR = 0xFFFFFF;
    static constexpr COLORREF SONG_COLOR = 0xCCAC93;

    CPaneProjectTitle(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;

    // The texts as they are drawn (the names without trailing blanks).
    void GetProjectName(LVariString& text) const;
    void GetSongName(LVariString& text) const;
    void GetSongLength(LVariString& text) const;
    void GetSongDate(LVariString& text) const;
    void GetTrackCount(LVariString& text) const;

private:
    // Any child's change redraws the title.
    CPrmListener m_self;
    COnlineStateListener m_online;
    CPrmListenerProjName m_project;
    CPrmListenerProjName m_song;
    CPrmListener m_length;
    CPrmListener m_date;
    CPrmListener m_time;
    CPrmListener m_block6;
    CPrmListener m_tracks;
    CPrmListener m_block3;
};

// Position 0 available, 1 not (the second frame pair); never toggles.
class CPaneBtnPrjList : public LPaneImgBtn2sV {
public:
    static constexpr LONG IMAGE_ID = 149;
    CPaneBtnPrjList(LDataStream& stream, LPane* parent);
    int GetPosition(int index) override;
    void OnClicked() override;

private:
    COnlineStateListener m_online;
};

class CPaneBtnPrjSave : public LPaneImgBtn2sV {
public:
    static constexpr LONG IMAGE_ID = 151;
    CPaneBtnPrjSave(LDataStream& stream, LPane* parent);
    int GetPosition(int index) override;
    void OnClicked() override;

private:
    CPrmListenerEditFlag m_edit;
    COnlineStateListener m_online;
};

constexpr LPCSTR PRJ_SAVE_FAILED_TEXT = "Project save failed.\t";

class CDlgProgressPrjSave : public CDlgProgressPrjCtrl {
public:
    static constexpr int COMMAND = 3;
    explicit CDlgProgressPrjSave(LWindow* parent);
    BOOL OnInitDialog() override;
};

// ---- information frame ------------------------------------------------------------------

class CPanePrjInfoFrame : public LPaneScrollView, public LPaneRszFollow {
public:
    static constexpr LONG HEADER_IMAGE_ID = 203;
    static constexpr LONG TARGET_ID = 1003;
    static constexpr LONG SCROLLER_ID = 4;
    static constexpr LONG LINE_STEP = 18;
    static constexpr LONG MIN_TARGET_HEIGHT = 62;

    CPanePrjInfoFrame(LDataStream& stream, LPane* parent);
    ~CPanePrjInfoFrame() override;

    void CreateScrollers(LDataStream& stream) override;
    void OnCreated(LDataStream& stream) override;
    void OnSizeChanged(SIZE oldSize) override;
    LScroller* FindScroller(LONG id) override;
    void OnScrollChanged(LScroller* scroller) override;
    CRect GetClientRect() const override;
    void Paint(LGraphPort* port) override;

    bool OnLButtonDown(UINT flags, CPoint point) override;
    void OnCaptureStart(UINT flags, CPoint pressPoint) override;
    void OnCaptureMove(UINT flags, CPoint point) override;
    bool OnMouseWheel(UINT flags, CPoint point, int axis, double notches) override;

    void Apply(LPane* pane, SIZE newSize, SIZE oldSize) const override;

    LPane* GetTarget() const { return m_target; }
    LONG GetHeaderHeight() const { return m_headerHeight; }
    LONG GetMaxHeight() const { return m_maxHeight; }
    LONG GetHeightLimit() const { return m_heightLimit; }
    LScroller* GetInfoScroller() const { return m_scroller.get(); }

private:
    LPane* m_target = nullptr;
    LONG m_headerHeight = 0;
    LONG m_maxHeight = 0;
    LONG m_pressY = 0;
    CRect m_pressFrame;
    CRect m_pressTarget;
    LONG m_heightLimit = 0;
    LImageDataRef m_header;
    std::unique_ptr<LScroller> m_scroller;
    LScrollListener m_listener;
};

// The captions of the rows; the items draw at x 130.
class CPanePrjInfoBody : public CPaneImageRollLeft {
public:
    static constexpr LONG IMAGE_ID = 135;
    CPanePrjInfoBody(LDataStream& stream, LPane* parent);
    void OnCreated(LDataStream& stream) override;
};

class CPanePrjInfoItem : public LPane {
public:
    static constexpr COLORREF TEXT_COLOR = 0xCCAC93;

    CPanePrjInfoItem(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;
    // Online only, in the item colour and font.
    virtual void DrawItem(LGraphPort*) {}
    // What DrawItem draws, in order, for tests and tool tips.
    virtual void GetItemText(LVariString& text) { text = ""; }

protected:
    LPrmListener& Self() { return m_self; }

private:
    CPrmListener m_self;
    COnlineStateListener m_online;
};

class CPanePrjInfoClkSrc : public CPanePrjInfoItem {
public:
    static constexpr COLORREF UNLOCKED_COLOR = 0x9946E6;
    CPanePrjInfoClkSrc(LDataStream& stream, LPane* parent);
    void DrawItem(LGraphPort* port) override;
    void GetItemText(LVariString& text) override;

private:
    CPrmListener m_source;
    CPrmListener m_lock;
};

class CPanePrjInfoClkStatus : public CPanePrjInfoItem {
public:
    CPanePrjInfoClkStatus(LDataStream& stream, LPane* parent);
    void DrawItem(LGraphPort* port) override;
    void GetItemText(LVariString& text) override;

private:
    CPrmListener m_freq;
};

class CPanePrjInfoOpalStat : public CPanePrjInfoItem {
public:
    CPanePrjInfoOpalStat(LDataStream& stream, LPane* parent);
    void DrawItem(LGraphPort* port) override;
    void GetItemText(LVariString& text) override;
    static LPCSTR LinkText(int value);

private:
    CPrmListener m_link[RCDR_NET_PORTS];
};

class CPanePrjInfoRemain : public CPanePrjInfoItem {
public:
    // Tenths of 2^30 bytes.
    static constexpr long long FREE_DIVISOR = 107374182;

    CPanePrjInfoRemain(LDataStream& stream, LPane* parent);
    void DrawItem(LGraphPort* port) override;
    void GetItemText(LVariString& text) override;
    LONG GetRecordingTrackCount() const { return m_count; }

private:
    // In the notifier's wildcard bucket: recounts on every flush in which
    // anything changed; the parent of the item's value listeners.
    class CountListener : public CPrmListener {
    public:
        explicit CountListener(CPanePrjInfoRemain& item) : CPrmListener(static_cast<LPaneBase*>(&item)), m_item(item) {}
        void AttachNotifier(LPrmNotifier* notifier) override;
        bool Refresh() override;
        void OnChildChanged(LPrmListener* child) override;

    private:
        CPanePrjInfoRemain& m_item;
    };

    LONG CountRecordingTracks();
    void UpdateProduct();

    LONG m_count = 0;
    CountListener m_counter;
    CPrmListener m_remain;
    CPrmListener m_recTracks;
    CPrmListener m_factor1;
    CPrmListener m_factor2;
    CPrmListener m_factor3;
    CPrmListener m_state;
    long long m_product = 0;
};

class CPanePrjInfoDiskLoad : public LPane {
public:
    static constexpr COLORREF LIGHT = 0xFFDAB8;
    static constexpr COLORREF DARK = 0x665749;
    CPanePrjInfoDiskLoad(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;

private:
    CPrmListener m_load;
};
