// Scrolling: a scroller holds one axis of scroll state (position, page,
// range, current item) and tells its listeners; a scroll view moves its
// content pane, a cell list shows equal-height cells, a scroll bar shows and
// changes a scroller it finds by id through a pane-script binder. Units are
// pixels of content. UI thread only.
#pragma once

#include "foundation/LObjLinker.h"
#include "panes/LDataStreamPane.h"
#include "panes/LMouseHandler.h"
#include "panes/LPane.h"

class LScrollListener;

// A snapshot of one axis.
class LScrollInfoCore {
public:
    LScrollInfoCore() = default;
    LScrollInfoCore(const LScrollInfoCore&) = default;
    LScrollInfoCore& operator=(const LScrollInfoCore&) = default;
    virtual ~LScrollInfoCore() = default;

    virtual LONG GetPos() const { return m_pos; }
    virtual LONG GetShownPos() const { return m_shownPos; }
    virtual LONG GetPage() const { return m_page; }
    virtual void GetRange(LONG& minimum, LONG& maximum) const
    {
        minimum = m_min;
        maximum = m_max;
    }
    LONG GetCurrent() const { return m_current; }
    LONG GetMin() const { return m_min; }
    LONG GetMax() const { return m_max; }

protected:
    LONG m_pos = 0;
    LONG m_shownPos = 0;
    LONG m_page = 0;
    LONG m_current = -1;
    LONG m_min = 0;
    LONG m_max = 0;
};

class LScrollInfo : public LScrollInfoCore {
    friend class LScroller;
};

class LScroller : public LScrollInfoCore {
public:
    explicit LScroller(LONG id = 0, LONG lineStep = 1, LONG pageStep = -1)
        : m_id(id), m_lineStep(lineStep), m_pageStep(pageStep)
    {
    }
    LScroller(const LScroller&) = delete;
    LScroller& operator=(const LScroller&) = delete;
    // Detaches the listeners still attached (each is told).
    ~LScroller() override;

    virtual bool GetInfo(LScrollInfo& info) const;
    // Clamped; the listeners are told when something changed.
    virtual void SetPos(LONG position);
    // Where the line and page steps go; the base: SetPos.
    virtual void ScrollTo(LONG position) { SetPos(position); }
    virtual LONG ClampPos(LONG position) const;
    // Stored; listeners are told at the next SetPos.
    virtual void SetPage(LONG page);
    virtual void SetRange(LONG minimum, LONG maximum);
    virtual void OnPosChanged(LONG) {}
    // Every listener is told at once when the index changes.
    virtual void SetCurrent(LONG index);
    // Scrolls so that from..to shows; a span longer than the page shows its start.
    virtual void MakeVisible(LONG from, LONG to);
    virtual bool AllowsThumbDrag() { return true; }
    virtual void OnEndDrag() {}
    virtual void LineForward();
    virtual void LineBack();
    virtual void PageForward();
    virtual void PageBack();
    virtual LONG GetLineStep() const { return m_lineStep; }
    // A negative step stands for the page.
    virtual LONG GetPageStep() const { return m_pageStep < 0 ? m_page : m_pageStep; }

    void NotifyChanged();
    void NotifyCurrentChanged();

    LONG GetId() const { return m_id; }
    void SetId(LONG id) { m_id = id; }
    void SetLineStep(LONG step) { m_lineStep = step; }
    void SetPageStep(LONG step) { m_pageStep = step; }
    bool IsChanged() const { return m_changed; }
    LObjLinkerAnchor& GetListeners() { return m_listeners; }

private:
    friend class LScrollListener;

    // ScrollTo the position moved by delta; nothing for 0.
    void StepBy(long long delta);

    LONG m_id;
    LONG m_lineStep;
    LONG m_pageStep;
    bool m_changed = false;
    LObjLinkerAnchor m_listeners;
};

class LScrollListener : public LObjLinker<LScrollListener> {
public:
    explicit LScrollListener(LScrollListener* owner = nullptr) : m_owner(owner) {}
    LScrollListener(const LScrollListener&) = delete;
    LScrollListener& operator=(const LScrollListener&) = delete;
    // Leaves its scroller and is never left as the binding target.
    ~LScrollListener() override;

    virtual void OnAttached() {}
    virtual void OnDetached() {}
    // The base forwards to the owner.
    virtual void OnScrollChanged(LScroller* scroller);
    virtual void OnCurrentChanged(LScroller* scroller);
    virtual void NotifyScrollChanged(LScroller* scroller) { OnScrollChanged(scroller); }
    virtual void NotifyCurrentChanged(LScroller* scroller) { OnCurrentChanged(scroller); }

    // Leaves the old scroller, joins the new one (null: none) and is told.
    void SetScroller(LScroller* scroller);
    LScroller* GetScroller() const { return m_scroller; }
    LScrollListener* GetOwner() const { return m_owner; }
    void SetOwner(LScrollListener* owner) { m_owner = owner; }

    // The listener the next scroller binding attaches: the one the latest
    // scroll-listening pane set.
    static LScrollListener* GetBindingTarget();
    static void SetBindingTarget(LScrollListener* listener);

    // Pane-script binder: int32 pane id (-1: the root pane), int32 scroller
    // id. The binding target joins the scroller of that id found under the
    // ancestor of the last pane with that pane id (the root pane when -1 or
    // none has it).
    static void BindScrollerBinder(LDataStream& stream, LPaneBase* pane);
    static LPaneScriptBuilder& BindScroller(LPaneScriptBuilder& script, LONG paneId, LONG scrollerId);

private:
    friend class LScroller;

    LScrollListener* m_owner;
    LScroller* m_scroller = nullptr;
};

// ---- scroll view ------------------------------------------------------------------------------

// Shows its first child (the content) through both scrollers it owns.
class LPaneScrollView : public LPane, public LMouseHandler, public LScrollListener {
public:
    // Operands: int32 horizontal scroller id, int32 vertical scroller id
    // (read when the pane is created).
    LPaneScrollView(LDataStream& stream, LPane* parent);
    ~LPaneScrollView() override;

    virtual void CreateScrollers(LDataStream& stream);
    virtual LONG GetContentWidth() const;
    virtual LONG GetContentHeight() const;

    void OnCreated(LDataStream& stream) override;
    void OnChildrenCreated(LDataStream& stream) override;
    void OnSizeChanged(SIZE oldSize) override;
    LScroller* FindScroller(LONG id) override;
    bool OnMouseWheel(UINT flags, CPoint point, int axis, double notches) override;
    bool KeepsHover(CPoint) override { return false; }
    // Either scroller changed: the content moves.
    void OnScrollChanged(LScroller* scroller) override;

    LPane* GetContent() const { return m_content; }
    LScroller* GetHScroller() const { return m_hScroller; }
    LScroller* GetVScroller() const { return m_vScroller; }

protected:
    void MoveContent();

private:
    LPane* m_content = nullptr;
    LScrollListener m_hListener;
    LScrollListener m_vListener;
    LScroller* m_hScroller = nullptr;
    LScroller* m_vScroller = nullptr;
};

// ---- cell list ------------------------------------------------------------------------------

// A list of equal-height cells over a scroller; count and height come from
// the deriving class.
class LPaneScrollCell : public LPane, public LMouseHandler, public LScrollListener {
public:
    LPaneScrollCell(LDataStream& stream, LPane* parent);
    LPaneScrollCell(LPane* parent, const RECT& rect);

    // The cell at a content y (rounded up with the ceiling flag), at most the count.
    virtual LONG IndexAtY(LONG y, bool ceiling);
    // The cell at a pane y.
    virtual LONG IndexAtPoint(LONG y);
    virtual CRect GetCellRect(LONG index, bool scrolled) = 0;
    virtual void PaintCell(LGraphPort*, const CRect&, LONG /*index*/, bool /*current*/) {}
    virtual void PaintRest(LGraphPort*, const CRect&, LONG /*index*/) {}
    // Refuses an invalid index.
    virtual bool SetCurrent(LONG index, bool scroll);
    virtual bool IsValidIndex(LONG index) { return index >= 0 && index < m_count; }
    virtual void ScrollIntoView(LONG index) = 0;
    virtual bool MoveCurrent(LONG key);
    virtual LONG KeyToDelta(LONG) { return 0; }
    virtual LONG GetContentHeight() = 0;
    virtual CRect GetRestRect(const CRect& lastCell) = 0;

    void Paint(LGraphPort* port) override;
    void OnAttached() override;
    void OnScrollChanged(LScroller* scroller) override;
    void OnCurrentChanged(LScroller* scroller) override;

    LONG GetCurrentIndex() const { return m_current; }
    LONG GetCellCount() const { return m_count; }
    LONG GetCellHeight() const { return m_cellHeight; }

protected:
    void SetCellCount(LONG count) { m_count = count; }
    void SetCellHeight(LONG height) { m_cellHeight = height; }

private:
    LONG m_current = -1;
    LONG m_count = 0;
    LONG m_cellHeight = 0;
};

// Cells stacked vertically; a press picks a cell, Up and Down move (by 10
// with Shift), the wheel scrolls.
class LPaneScrollCellV : public LPaneScrollCell {
public:
    using LPaneScrollCell::LPaneScrollCell;

    CRect GetCellRect(LONG index, bool scrolled) override;
    void ScrollIntoView(LONG index) override;
    LONG KeyToDelta(LONG key) override;
    LONG GetContentHeight() override;
    CRect GetRestRect(const CRect& lastCell) override;

    void OnScrollChanged(LScroller* scroller) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnMouseWheel(UINT flags, CPoint point, int axis, double notches) override;
};

// ---- scroll bar --------------------------------------------------------------------------------

class LPaneScrollBar : public LPane, public LScrollListener, public LMouseHandler {
public:
    enum : int {
        PART_NONE = 0,
        PART_THUMB = 1,
        PART_FORWARD_ARROW = 2,
        PART_BACK_ARROW = 3,
        PART_TRACK_AFTER = 4,    // the track after the thumb
        PART_TRACK_BEFORE = 5,   // the track before the thumb
    };

    LPaneScrollBar(LDataStream& stream, LPane* parent);
    LPaneScrollBar(LPane* parent, const RECT& rect);

    virtual int HitPart(CPoint localPoint);
    virtual void OnPartPressed(int part, UINT flags, CPoint point);
    virtual void DoPartAction(int part);
    virtual void OnPartReleased();
    virtual void OnThumbDrag(CPoint point);
    virtual void LineForward();
    virtual void LineBack();
    virtual void PageForward();
    virtual void PageBack();
    // The repeater a held part runs; none in the base.
    virtual LMouseRepeater* CreateRepeater(int) { return nullptr; }
    virtual CRect GetForwardArrowRect() { return CRect(); }
    virtual CRect GetBackArrowRect() { return CRect(); }
    virtual CRect GetTrackRect() { return CRect(); }
    virtual CRect GetThumbRect();
    virtual void PaintForwardArrow(LGraphPort*, const CRect&) {}
    virtual void PaintBackArrow(LGraphPort*, const CRect&) {}
    virtual void PaintTrack(LGraphPort*, const CRect&) {}
    virtual void PaintThumb(LGraphPort*, const CRect&) {}

    void Paint(LGraphPort* port) override;
    void OnScrollChanged(LScroller* scroller) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    void OnCaptureMove(UINT flags, CPoint point) override;
    void OnCaptureRelease(UINT flags, CPoint point) override;
    bool OnLButtonRepeat(UINT flags, CPoint point) override;

    bool IsVertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; }
    int GetPressedPart() const { return m_part; }
    LONG GetPosAtPress() const { return m_posAtPress; }
    LONG GetMinThumbLength() const { return m_minThumb; }
    void SetMinThumbLength(LONG length) { m_minThumb = length; }

private:
    bool m_vertical = false;
    int m_part = PART_NONE;
    LONG m_posAtPress = 0;
    LONG m_minThumb = 0;
};
