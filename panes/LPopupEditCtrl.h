// In-place text editing over a pane: an edit control laid over its owner
// pane, whose look and character rules come from a style and whose result
// goes back to the owner. Each root pane window has at most one active
// editor. A self-managed editor (the usual kind) handles Enter and Escape
// itself and goes away after it committed, left or cancelled: it detaches
// at once and is deleted from the message loop, never inside the key
// handling, the periodical walk or the press that ended it. UI thread only.
#pragma once

#include "foundation/LPeriodical.h"
#include "foundation/LVariString.h"
#include "panes/LPopupEdit.h"
#include "platform/afxwin_app.h"

class LPane;
class LPaneRoot;
class LPopupEditCtrl;

// The edit commands of the frame window, routed to the active editor.
enum : UINT {
    LEDITCMD_CLEAR = 57632,
    LEDITCMD_COPY = 57634,
    LEDITCMD_CUT = 57635,
    LEDITCMD_PASTE = 57637,
    LEDITCMD_SELECT_ALL = 57642,
    LEDITCMD_UNDO = 57643,
    LEDITCMD_FIRST = 57632,
    LEDITCMD_LAST = 57644,
};

// Look and character rules shared by the editors of one kind.
class LPopupEditStyle {
public:
    LPopupEditStyle() = default;
    LPopupEditStyle(const LPopupEditStyle&) = delete;
    LPopupEditStyle& operator=(const LPopupEditStyle&) = delete;
    virtual ~LPopupEditStyle() = default;

    // |font height| of the style's font (or the default GUI font) + the extra height.
    virtual int GetLineHeight();
    // Text and background colours; the style's brush, when it has one.
    virtual void OnCtlColor(CDC* dc, HBRUSH& brush);
    virtual void ApplyMargins(CEdit* edit);
    // Only with a font of its own.
    virtual void ApplyFont(CEdit* edit);
    virtual bool SelectAllOnOpen() { return m_selectAll; }
    virtual bool IsCharAllowed(UINT) { return true; }
    // The text without the characters IsCharAllowed refuses.
    virtual void FilterText(LPCSTR text, LVariString& out);

    // The toolkit's default style.
    static LPopupEditStyle& Default();

    DWORD m_windowStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    CFont* m_font = nullptr;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    int m_extraLineHeight = 6;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    CBrush m_brush;
    bool m_selectAll = false;
};

// A pane that edits in place; told how the edit ended.
class LPopupEditOwner {
public:
    explicit LPopupEditOwner(LPane* pane) : m_pane(pane) {}
    LPopupEditOwner(const LPopupEditOwner&) = delete;
    LPopupEditOwner& operator=(const LPopupEditOwner&) = delete;
    // Cancels the editor still open for it.
    virtual ~LPopupEditOwner();

    virtual void OnPopupEditCommit(LPopupEditCtrl*) {}
    // The base commits.
    virtual void OnPopupEditLeave(LPopupEditCtrl* editor) { OnPopupEditCommit(editor); }
    virtual void OnPopupEditCancel(LPopupEditCtrl*) {}
    // The pane's rectangle in the coordinates of its tree's top pane.
    virtual CRect GetPopupEditRect();

    LPane* GetPopupEditPane() const { return m_pane; }
    LPopupEditCtrl* GetOpenEditor() const { return m_editor; }

private:
    friend class LPopupEditCtrl;

    LPane* m_pane;
    LPopupEditCtrl* m_editor = nullptr;
};

class LPopupEditCtrl : public CEdit, public LPopupEdit, public LHMIPeriodical {
public:
    // Style null: the default style. The periodical waits for Open.
    LPopupEditCtrl(LPopupEditOwner* owner, LONG textLimit, LPopupEditStyle* style);
    ~LPopupEditCtrl() override;

    // Opens over the rectangle (client coordinates of the window; null: the
    // owner pane's host window) with the text; false when the control cannot
    // be made.
    bool Open(const RECT& rect, CWnd* wnd, LPCSTR text, bool selectAll);
    // Filtered by the style; with a limit, cut to it and without trailing blanks.
    void SetText(LPCSTR text);
    void GetText(LVariString& text) const;
    // Refilters the control's text, the caret moved by the change in length.
    void FilterText();

    virtual void Setup(LPCSTR text);
    virtual UINT GetCtrlId() { return 0; }
    virtual void Commit();
    void Leave() override;
    void Cancel() override;
    // Takes every wheel event while open.
    bool OnMouseWheel(CPoint, int, double) override { return true; }
    virtual bool IsEditCmdEnabled(UINT) { return true; }
    virtual void OnEditCmd(UINT id);
    virtual bool IsCharAllowed(UINT ch) { return m_style->IsCharAllowed(ch); }
    void OnCtlColor(CDC* dc, HBRUSH& brush) override { m_style->OnCtlColor(dc, brush); }
    virtual void SelectAll();
    // A key event word; true when taken.
    virtual bool OnKeyCode(LONG key);
    // Cancels when the owner's rectangle moved or changed size.
    virtual void CheckOwnerRect();
    void OnPeriodical() override { CheckOwnerRect(); }

    LPopupEditOwner* GetOwner() const { return m_owner; }
    LPopupEditStyle* GetEditStyle() const { return m_style; }
    LONG GetTextLimit() const { return m_limit; }
    const CRect& GetWatchedRect() const { return m_watched; }
    LONG GetOwnerValue(int index) const { return m_ownerValues[index & 1]; }
    void SetOwnerValue(int index, LONG value) { m_ownerValues[index & 1] = value; }
    bool IsSelfManaged() const { return m_selfManaged; }
    void SetSelfManaged(bool selfManaged) { m_selfManaged = selfManaged; }
    // Ended and waiting to be deleted.
    bool HasEnded() const { return m_ended; }

    // A self-managed editor goes with its window.
    void PostNcDestroy() override;

protected:
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg LRESULT OnDeleteLater(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    friend class LPopupEditOwner;

    enum class Ending { Commit, Leave, Cancel };
    void End(Ending how);
    // Periodical off, no longer the root's or the owner's open editor.
    void Detach();

    LPopupEditOwner* m_owner;
    LONG m_limit;
    LPopupEditStyle* m_style;
    CRect m_watched;
    LONG m_ownerValues[2] = {0, 0};
    bool m_selfManaged = true;
    bool m_ended = false;
    bool m_deletePosted = false;
};
