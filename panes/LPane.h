// The pane tree: light-weight rectangles without window handles that paint
// themselves into a graph port and are laid out by their parent. Also the
// resize rules that make children follow a parent's size, the build guards
// that keep panes from drawing while a subtree is being built, and the queue
// of delayed redraws flushed on the main window's tick. UI thread only.
#pragma once

#include "foundation/LDataStream.h"
#include "foundation/LObjLinker.h"
#include "foundation/LPaneBase.h"
#include "platform/wingdi.h"

class CWnd;
class LCoordinateBridge;
class LCrsGroup;
class LDelayedPaneDrawer;
class LGraphPort;
class LPane;
class LPaneRoot;
class LScroller;
class LValueCtrl;
class LWindow;

// ---- resize rules --------------------------------------------------------------

class LPaneRszFollow {
public:
    constexpr LPaneRszFollow() = default;
    LPaneRszFollow(const LPaneRszFollow&) = delete;
    LPaneRszFollow& operator=(const LPaneRszFollow&) = delete;
    virtual ~LPaneRszFollow() = default;

    // The parent of the pane changed from oldSize to newSize.
    virtual void Apply(LPane* pane, SIZE newSize, SIZE oldSize) const = 0;
};

// Edge functions of LPaneRszFollowFit: bits 0-3 of the code for the left and
// right edges, bits 4-7 for top and bottom.
enum : DWORD {
    LRSZ_NONE = 0,
    LRSZ_MOVE = 1,
    LRSZ_STRETCH = 2,
    LRSZ_MOVE_NEAR_HALF = 3,
    LRSZ_MOVE_HALF = 5,
    LRSZ_STRETCH_HALF = 6,
    LRSZ_MOVE_THIRD = 7,
    LRSZ_CENTER = 8,
};

class LPaneRszFollowFit : public LPaneRszFollow {
public:
    explicit constexpr LPaneRszFollowFit(DWORD code) : m_code(code) {}

    void Apply(LPane* pane, SIZE newSize, SIZE oldSize) const override;
    DWORD GetCode() const { return m_code; }

    // One edge function on a pair of edges (near, far) of an axis whose
    // extent went from oldExtent to newExtent.
    static void ApplyEdges(DWORD function, LONG& nearEdge, LONG& farEdge, LONG newExtent, LONG oldExtent);

private:
    DWORD m_code;
};

extern const LPaneRszFollowFit g_rszStretchXY;
extern const LPaneRszFollowFit g_rszStretchX;
extern const LPaneRszFollowFit g_rszStretchY;
extern const LPaneRszFollowFit g_rszMoveX;
extern const LPaneRszFollowFit g_rszMoveY;
extern const LPaneRszFollowFit g_rszCenterX;

// ---- build state ------------------------------------------------------------------

// The pane whose script constructor ran last; the resize-rule and
// transparency binders act on it.
extern LPane* g_curBuildPane;
// Non-zero while a build runs; panes do not draw meanwhile.
extern LONG g_buildPanesNestCount;

class _LBuildPanesNestCount {
public:
    _LBuildPanesNestCount() { ++g_buildPanesNestCount; }
    _LBuildPanesNestCount(const _LBuildPanesNestCount&) = delete;
    _LBuildPanesNestCount& operator=(const _LBuildPanesNestCount&) = delete;
    ~_LBuildPanesNestCount()
    {
        if (m_counted)
            --g_buildPanesNestCount;
    }

protected:
    // The derived guard has lowered the count itself.
    void Uncount() { m_counted = false; }

private:
    bool m_counted = true;
};

// Ends a build: the outermost guard draws its pane once (at once, or queued
// with the delayed flag).
class LBuildPanesNestCount : public _LBuildPanesNestCount {
public:
    LBuildPanesNestCount(LPane* pane, bool delayed) : m_pane(pane), m_delayed(delayed) {}
    ~LBuildPanesNestCount();

private:
    LPane* m_pane;
    BYTE m_delayed;
};

// Lets a subtree paint while a build runs (off-screen buffers).
class LBuildPanesNestSaver {
public:
    LBuildPanesNestSaver() : m_saved(g_buildPanesNestCount) { g_buildPanesNestCount = 0; }
    LBuildPanesNestSaver(const LBuildPanesNestSaver&) = delete;
    LBuildPanesNestSaver& operator=(const LBuildPanesNestSaver&) = delete;
    ~LBuildPanesNestSaver() { g_buildPanesNestCount = m_saved; }

private:
    LONG m_saved;
};

// ---- the pane -------------------------------------------------------------------------

class LPane : public LPaneBase, public LObjLinker<LPane> {
public:
    enum : BYTE {
        HIDDEN_SELF = 0x01,       // LPane::Show (false)
        HIDDEN_ANCESTOR = 0x02,   // an ancestor is not visible
    };

    // Script constructor: reads x, y, w, h (16-bit each) and places the pane
    // under the parent; makes it the current build pane.
    LPane(LDataStream& stream, LPane* parent);
    // A pane without parent.
    explicit LPane(const RECT& rect);
    // A pane made by code under a parent (rect relative to the parent's
    // client rectangle); its owner calls OnCreated.
    LPane(LPane* parent, const RECT& rect);
    LPane(const LPane&) = delete;
    LPane& operator=(const LPane&) = delete;
    ~LPane() override;

    // ---- virtual operations ----
    // Settles the size given by a script (negative and 0 sizes).
    virtual void OnCreated(LDataStream& stream);
    virtual void OnChildrenCreated(LDataStream&) {}
    // Destroys the children, then deletes the pane (made with new).
    virtual void Destroy();
    virtual void OnLayout() {}
    virtual void OnSizeChanged(SIZE oldSize);
    virtual void OnParentSizeChanged(SIZE newSize, SIZE oldSize);
    virtual void RecalcRects();
    virtual CPoint GetPortOrigin() const { return m_portOrigin; }
    virtual CRect GetVisibleRect() const { return m_visibleRect; }
    virtual CRect CalcVisibleRect() const;
    // Paints a local rectangle now; through a transparent pane's parent first.
    virtual void RedrawRect(const RECT& rect, bool throughParent);
    virtual LGraphPort* GetGraphPort() const { return m_port; }
    virtual CRect GetClientRect() const { return m_localRect; }
    void Redraw() override;
    virtual void Draw() { DrawTree(); }
    virtual void DrawTree();
    virtual void Paint(LGraphPort*) {}
    virtual void OnHide() {}
    virtual COLORREF GetBkColor() const;
    virtual bool IsVisible() const { return m_hidden == 0; }
    virtual LCoordinateBridge* GetCoordinateBridge() const { return m_bridge; }
    virtual CWnd* GetHostWnd() const;
    virtual void OnReserved() {}
    virtual void RebuildChildren();
    virtual const BYTE* GetBuildScript() const { return nullptr; }
    virtual LPane* FindAncestor(LONG id) const;
    virtual LCrsGroup* GetCrsGroup() const;
    virtual LScroller* FindScroller(LONG id);
    virtual LValueCtrl* FindValueCtrl(LONG key);
    virtual bool AnyChildAccepts(LONG a, LONG b);

    // ---- non-virtual operations ----
    void SetRect(const RECT& rect, bool redrawLater);
    void Resize(int width, int height, bool redrawLater);
    void SetSize(SIZE size) { Resize(size.cx, size.cy, false); }
    CRect GetRect() const;
    CRect GetRootRect() const;
    const CRect& GetLocalRect() const { return m_localRect; }
    LONG GetWidth() const { return m_localRect.right; }
    LONG GetHeight() const { return m_localRect.bottom; }
    void SetGraphPortTree(LGraphPort* port);
    void Show(bool visible);
    // The window that owns the tree, once windows own pane roots; null until then.
    LWindow* GetLWindow() const;
    bool IsAncestorOf(const LPane* pane) const;
    LPane* FindPaneById(LONG id) const;
    LPaneRoot* GetRoot() const;
    void RedrawLater();
    // A delayed redraw of only this rectangle (local coordinates); a whole
    // RedrawLater before or after it in the same tick wins.
    void RedrawRectLater(const RECT& rect);

    LONG GetId() const { return m_id; }
    void SetId(LONG id) { m_id = id; }
    LPane* GetParent() const { return m_parent; }
    LPane* GetFirstChild() const { return FromNode(m_children.GetHead()); }
    LPane* GetNextSibling() const { return FromNode(GetNext()); }
    const LObjLinkerAnchor& GetChildren() const { return m_children; }
    CRect GetRectInParent() const { return m_rectInParent; }
    CRect GetBridgeRect() const { return m_bridgeRect; }
    SIZE GetDesignSize() const { return SIZE{m_designWidth, m_designHeight}; }
    BYTE GetHiddenBits() const { return m_hidden; }
    bool IsTransparent() const { return m_transparent != 0; }
    void SetTransparent(bool transparent) { m_transparent = transparent ? 1 : 0; }
    const LPaneRszFollow* GetRszFollow() const { return m_rule; }
    void SetRszFollow(const LPaneRszFollow* rule) { m_rule = rule; }
    LDelayedPaneDrawer* GetPendingDrawer() const { return m_drawer; }

protected:
    // Pane classes with an intrinsic size (images, buttons) set it here.
    void SetDesignSize(int width, int height)
    {
        m_designWidth = width;
        m_designHeight = height;
    }
    // The root pane and off-screen panes answer their own.
    void SetRootField(LPaneRoot* root) { m_root = root; }
    void SetBridgeField(LCoordinateBridge* bridge) { m_bridge = bridge; }

private:
    friend class LDelayedPaneDrawer;

    void Init(const RECT& rect, LPane* parent);
    void RecalcRectsTree();
    bool AnyAncestorHidden() const;
    void UpdateAncestorHiddenBit();

    LONG m_id = -1;
    DWORD m_reserved1 = 0;
    LObjLinkerAnchor m_children;
    LPane* m_parent = nullptr;
    LCoordinateBridge* m_bridge = nullptr;
    LPaneRoot* m_root = nullptr;
    LGraphPort* m_port = nullptr;
    LONG m_designWidth = 0;
    LONG m_designHeight = 0;
    CRect m_localRect;
    CRect m_rectInParent;
    CRect m_bridgeRect;
    CPoint m_portOrigin;
    CRect m_visibleRect;
    BYTE m_hidden = 0;
    BYTE m_transparent = 0;
    BYTE m_reservedByte = 0;
    DWORD m_reserved2 = 0;
    LDelayedPaneDrawer* m_drawer = nullptr;
    const LPaneRszFollow* m_rule = nullptr;
};

// ---- delayed redraws ---------------------------------------------------------------

// For the application's pane-redraw hook, which is handed the pane a
// parameter listener names: a pane's RedrawLater; nothing for null.
void LRedrawPaneLater(LPaneBase* pane);

// A queued redraw of one pane; the pane owns its pending drawer.
class LDelayedPaneDrawer : public LObjLinker<LDelayedPaneDrawer> {
public:
    LDelayedPaneDrawer(const LDelayedPaneDrawer&) = delete;
    LDelayedPaneDrawer& operator=(const LDelayedPaneDrawer&) = delete;
    ~LDelayedPaneDrawer() override;

    // Appends a drawer for the pane; the caller stores it as the pane's
    // pending drawer.
    static LDelayedPaneDrawer* Queue(LPane* pane);
    // Redraws every queued pane (also those queued during the flush).
    static void FlushAll();
    static bool AnyPending();

    LPane* GetPane() const { return m_pane; }

private:
    friend class LPane;
    explicit LDelayedPaneDrawer(LPane* pane) : m_pane(pane) {}

    LPane* m_pane;
    bool m_whole = true;
    CRect m_rect;   // when not whole
};
