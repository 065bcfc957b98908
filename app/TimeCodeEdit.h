// Time codes typed field by field as hh:mm:ss.ff: the editing logic once
// (CTimeCodeEditor), an in-place edit over a pane built on it
// (CPuEditTimeCode) and the same edit placed in an ordinary dialog
// (CPuEditTimeCodeDlg). Digits go in from the right of the field at the
// cursor, arrows and the wheel step that field, and every change is checked
// against the project's time code before it is taken. UI thread only.
#pragma once

#include <functional>

#include "foundation/LVariString.h"
#include "panes/LPopupEditCtrl.h"
#include "recorder/PrmBindings.h"
#include "recorder/TimeCode.h"

class CTimeCodeEditor;

// The project frame rate, for the editor that shows it.
class CPrmListenerTcFRate : public CPrmListener {
public:
    explicit CPrmListenerTcFRate(CTimeCodeEditor* editor);
    void OnPrmChanged() override;

private:
    CTimeCodeEditor* m_editor;
};

// The project sample rate, for the editor that shows it.
class CPrmListenerTcSRate : public CPrmListener {
public:
    explicit CPrmListenerTcSRate(CTimeCodeEditor* editor);
    void OnPrmChanged() override;

private:
    CTimeCodeEditor* m_editor;
};

class CTimeCodeEditor {
public:
    // Cursor positions: two per field, an odd one while a field is half typed.
    static constexpr int CURSOR_HOURS = 0;
    static constexpr int CURSOR_MINUTES = 2;
    static constexpr int CURSOR_SECONDS = 4;
    static constexpr int CURSOR_FRAMES = 6;
    static constexpr int TEXT_LENGTH = 11;

    // 00:00:00.00 at the current song start; binds the two rate listeners.
    CTimeCodeEditor();
    CTimeCodeEditor(const CTimeCodeEditor&) = delete;
    CTimeCodeEditor& operator=(const CTimeCodeEditor&) = delete;
    virtual ~CTimeCodeEditor() = default;

    // Hooks for owners that show the text elsewhere; the editor never calls them.
    virtual void RefreshText() {}
    virtual void OnOwnerHook() {}
    // What the editor loads when it starts typing or the rates change
    // (song-relative ticks).
    virtual DWORD GetTicks() { return 0; }
    virtual void OnTextChanged() {}
    virtual void OnCursorMoved() {}
    // The editor changed the value itself (a step, a cleared field).
    virtual void OnValueChanged() {}
    virtual void OnFrameRateChanged();
    virtual void OnSampleRateChanged();
    // For good: no keys, digits or steps are taken from then on.
    virtual void SetHold();

    // Shows the song-relative ticks; notify calls the change hooks for what changed.
    void SetTicks(DWORD ticks, bool notify);
    const LVariString& GetText() const { return m_text; }
    void SetSongStart(DWORD songStart) { m_value.SetSongStart(songStart); }
    // The field at the cursor: its start cursor and its length (2).
    void GetCursorField(int& start, int& length) const;
    // Rounds down to the field start; unforced, a cursor already in that
    // field stays; unless quiet, re-shows a typed value and tells the owner.
    void SetCursor(int cursor, bool force, bool quiet);
    // Ends the typing: cursor to its field start, owner told.
    void EndEdit();
    // A key code of the pane toolkit; true when taken.
    bool ProcessKey(LONG key);
    // 0 to 9; true when taken (a digit that would make an impossible time code is refused).
    bool EnterDigit(int digit);
    // Steps the field at the cursor by whole notches (fractions add up).
    void Step(double notches);
    // The ticks n steps of the field at cursor position p away, never below
    // the song start nor a day past it.
    DWORD StepField(int position, int n);

    CTimeCodeCurSong& GetValue() { return m_value; }
    // The value's own song-relative ticks.
    DWORD GetValueTicks() { return m_value.GetTicks(); }
    int GetCursor() const { return m_cursor; }
    bool IsEditing() const { return m_editing != 0; }
    bool IsHeld() const { return m_hold != 0; }

    // The text index of a cursor, and the cursor of a clicked text index (0 to 10).
    static int CharIndexOfCursor(int cursor);
    static int CursorOfCharIndex(int index);

protected:
    // After a taken key other than a digit.
    void AfterKey(int oldCursor);

    CTimeCodeCurSong m_value;
    double m_wheel = 0.0;
    LONG m_cursor = 0;
    LONG m_editing = 0;
    LVariString m_text;
    CPrmListenerTcFRate m_frameRate;
    CPrmListenerTcSRate m_sampleRate;
    BYTE m_hold = 0;
};

// An in-place time-code edit over a pane (owner), 11 characters; the style
// null takes the toolkit's default. The selection always covers the field
// at the cursor.
class CPuEditTimeCode : public LPopupEditCtrl, public LPopupEditStyle, public CTimeCodeEditor {
public:
    static constexpr LONG TEXT_LIMIT = 11;

    // Loads the ticks without notification.
    CPuEditTimeCode(LPopupEditOwner* owner, LPopupEditStyle* style, DWORD ticks);

    using CTimeCodeEditor::GetText;
    using LPopupEditCtrl::GetText;
    using CWnd::OnMouseWheel;

    void Setup(LPCSTR text) override;
    bool OnMouseWheel(CPoint point, int axis, double notches) override;
    void SelectAll() override {}
    // The editor first; Enter and Escape not taken go on to the edit's own
    // handling (commit, cancel); every other key is swallowed.
    bool OnKeyCode(LONG key) override;

    DWORD GetTicks() override { return GetValueTicks(); }
    void OnTextChanged() override;
    void RefreshText() override;
    void OnCursorMoved() override;
    void OnFrameRateChanged() override { ReloadValue(); }
    // The project's type, the value reloaded quietly, the text and the field shown.
    void ReloadValue();

    // The edit's text as song-relative ticks; an invalid text gives the last valid value.
    DWORD GetRelTicks();

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    // A second click is a click too: the edit's own word selection would
    // leave the field.
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
    afx_msg void OnSetFocus(CWnd* oldWnd);
    DECLARE_MESSAGE_MAP()

    // The cursor of a client point: the character under it, clamped to the text.
    int CursorAtPoint(CPoint point) const;
};

// The time-code edit of a dialog: it takes over the dialog's edit control
// (DDX_Control) and lives as long as the dialog. A held editor is a display
// field: a click calls the click action instead of moving the cursor.
class CPuEditTimeCodeDlg : public CPuEditTimeCode {
public:
    CPuEditTimeCodeDlg();

    // Called for a left click while the editor holds and the edit is enabled.
    std::function<void()> onHeldClick;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
    afx_msg void OnSetFocus(CWnd* oldWnd);
    // WM_MOUSEWHEEL: the notches to the editor at the client point.
    afx_msg LRESULT OnWheelMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
