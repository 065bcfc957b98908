/*
 * Edits a time code as four two-digit fields, by typed digits, steps and clicks. The cursor runs
 * from 0 to 7: an even value stands at the start of a field, an odd one means that a digit of it
 * has been typed. Digits go straight into the value and the text; leaving the field then runs
 * SetTicks, which formats the text afresh and reports changes through the hooks. The popup control
 * implements the text and cursor hooks by writing the text to its window and selecting the field,
 * and the dialog control adds its own focus, held-click and wheel handling.
 */
#include "app/TimeCodeEdit.h"

#include <cmath>
#include <string>

#include "panes/LKeyManager.h"
#include "recorder/PrmID.h"

namespace {

// Text index of each cursor position.
constexpr int kCharIndex[8] = {0, 1, 3, 4, 6, 7, 9, 10};
// Clicked text index to cursor: a separator belongs to the field after it.
constexpr int kCursorOfChar[11] = {0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7};
// What one step adds at each cursor position.
constexpr _tc_hmsf kStep[8] = {
    {10, 0, 0, 0}, {1, 0, 0, 0}, {0, 10, 0, 0}, {0, 1, 0, 0}, {0, 0, 10, 0}, {0, 0, 1, 0}, {0, 0, 0, 10}, {0, 0, 0, 1},
};

// Clearing the low bit pairs the positions: 4 and 5 both give 4, the seconds field.
int FieldStart(int cursor) { return cursor & ~1; }

}  // namespace

// ---------------------------------------------------------------- rate listeners

CPrmListenerTcFRate::CPrmListenerTcFRate(CTimeCodeEditor* editor)
    : CPrmListener(PRMID_PRJ_FRAME_RATE, nullptr), m_editor(editor)
{
}

void CPrmListenerTcFRate::OnPrmChanged()
{
    if (m_editor)
        m_editor->OnFrameRateChanged();
}

CPrmListenerTcSRate::CPrmListenerTcSRate(CTimeCodeEditor* editor)
    : CPrmListener(PRMID_PRJ_SAMPLE_FREQ, nullptr), m_editor(editor)
{
}

void CPrmListenerTcSRate::OnPrmChanged()
{
    if (m_editor)
        m_editor->OnSampleRateChanged();
}

// ---------------------------------------------------------------- editor

CTimeCodeEditor::CTimeCodeEditor() : m_frameRate(this), m_sampleRate(this) {}

int CTimeCodeEditor::CharIndexOfCursor(int cursor)
{
    return kCharIndex[cursor < 0 ? 0 : (cursor > 7 ? 7 : cursor)];
}

int CTimeCodeEditor::CursorOfCharIndex(int index)
{
    // An index past the text is clamped, so a click beyond the end lands in the frames field.
    return kCursorOfChar[index < 0 ? 0 : (index > 10 ? 10 : index)];
}

void CTimeCodeEditor::SetHold()
{
    m_hold = 1;
}

// The old ticks and text are taken first, so that each hook runs only for a real change. Without
// notify both stay silent, but a half-typed field still drops back to its start and reports the
// cursor, since its text has just been replaced.
void CTimeCodeEditor::SetTicks(DWORD ticks, bool notify)
{
    const DWORD oldTicks = m_value.GetTicks();
    const LVariString oldText = m_text;
    m_value.SetTicks(ticks);
    m_value.FormatHmsf(m_text);
    if (notify) {
        if (m_value.GetTicks() != oldTicks)
            OnValueChanged();
        if (!(m_text == oldText))
            OnTextChanged();
    }
    if (m_cursor & 1) {
        m_cursor = FieldStart(m_cursor);
        OnCursorMoved();
    }
}

void CTimeCodeEditor::GetCursorField(int& start, int& length) const
{
    start = FieldStart(m_cursor);
    length = 2;
}

void CTimeCodeEditor::SetCursor(int cursor, bool force, bool quiet)
{
    const int start = FieldStart(cursor < 0 ? 0 : (cursor > 7 ? 7 : cursor));
    // Unless forced, a move within the same field does nothing, so a digit already typed there is
    // kept.
    if (!force && FieldStart(m_cursor) == start)
        return;
    // Set to an even position before SetTicks, which then leaves the cursor alone; the hook below
    // reports the move.
    m_cursor = start;
    if (quiet)
        return;
    if (m_editing)
        SetTicks(GetValueTicks(), true);
    OnCursorMoved();
}

void CTimeCodeEditor::EndEdit()
{
    if (!m_editing)
        return;
    m_cursor = FieldStart(m_cursor);
    m_editing = 0;
    OnCursorMoved();
}

bool CTimeCodeEditor::ProcessKey(LONG key)
{
    if (m_hold)
        return false;
    const int oldCursor = m_cursor;
    const int field = FieldStart(m_cursor);
    const LONG code = GetKeyCode(key);
    if (code >= LKEY_CHAR && code < LKEY_CHAR + 256) {
        const int c = code - LKEY_CHAR;
        // EnterDigit reports its own text change, so digits bypass AfterKey.
        if (c >= '0' && c <= '9')
            return EnterDigit(c - '0');
        if (c != '.' && c != ':')
            return false;
        if (field < CURSOR_FRAMES)
            m_cursor = field + 2;
        AfterKey(oldCursor);
        return true;
    }
    switch (code) {
    case LKEY_UP:
        Step(1.0);
        break;
    case LKEY_DOWN:
        Step(-1.0);
        break;
    case LKEY_LEFT:
        if (field > 0)
            m_cursor = field - 2;
        break;
    case LKEY_RIGHT:
        if (field < CURSOR_FRAMES)
            m_cursor = field + 2;
        break;
    case LKEY_DELETE:
    case LKEY_BACKSPACE: {
        // Only a field with a typed digit can be erased. The character at the cursor becomes '0'
        // and the cursor returns to the field's start: "_5" at cursor 1 becomes "_0", then cursor
        // 0.
        if (!(m_cursor & 1))
            return false;
        std::string text = m_text.GetText();
        const size_t typed = static_cast<size_t>(CharIndexOfCursor(m_cursor));
        if (typed < text.size())
            text[typed] = '0';
        CTimeCodeCurPrj copy(m_value);
        if (copy.ParseHmsf(text.c_str()))
            SetTicks(copy.GetTicks(), true);
        m_cursor = field;
        break;
    }
    default:
        return false;
    }
    AfterKey(oldCursor);
    return true;
}

void CTimeCodeEditor::AfterKey(int oldCursor)
{
    if (m_cursor == oldCursor)
        return;
    // Leaving a half-typed field formats the text from the value again, in place of the '_' that a
    // single digit left.
    if (m_editing && !(m_cursor & 1))
        SetTicks(GetValueTicks(), true);
    OnCursorMoved();
}

bool CTimeCodeEditor::EnterDigit(int digit)
{
    if (m_hold || digit < 0 || digit > 9)
        return false;
    // The first digit of an edit starts from freshly formatted text. SetTicks also makes an odd
    // cursor even, so this digit opens its field.
    if (!m_editing) {
        SetTicks(GetTicks(), true);
        m_editing = 1;
    }
    std::string text = m_text.GetText();
    if (text.size() < static_cast<size_t>(TEXT_LENGTH))
        return false;
    const int cursor = m_cursor;
    const size_t first = static_cast<size_t>(CharIndexOfCursor(FieldStart(cursor)));
    int next;
    // In the seconds field, typing 4 at cursor 4 gives "_4" and cursor 5; a following 5 gives "45"
    // and cursor 6. The frames field keeps cursor 7, so further digits shift through it: "45" and
    // a 6 give "56".
    if (!(cursor & 1)) {
        text[first] = '_';
        text[first + 1] = static_cast<char>('0' + digit);
        next = cursor + 1;
    } else {
        text[first] = text[first + 1];
        text[first + 1] = static_cast<char>('0' + digit);
        next = cursor == 7 ? 7 : cursor + 1;
    }
    // Parsed on a copy, so a rejected text leaves the value, the text and the cursor as they were.
    CTimeCodeCurPrj copy(m_value);
    if (!copy.ParseHmsf(text.c_str()))
        return false;
    // Bypasses SetTicks on purpose of order: it would reformat the text and reset the cursor
    // between two digits. OnValueChanged is not called here.
    static_cast<CTimeCodeCurPrj&>(m_value) = copy;
    m_text = text.c_str();
    m_cursor = next;
    OnTextChanged();
    return true;
}

void CTimeCodeEditor::Step(double notches)
{
    if (m_hold)
        return;
    // Fractions of a notch add up until they make a whole step: two of 0.5 give one, and -1.25
    // steps once down and keeps -0.25.
    m_wheel += notches;
    const double whole = std::trunc(m_wheel);
    m_wheel -= whole;
    const int n = static_cast<int>(whole);
    // The odd position selects the field's single unit, so the seconds field steps by 1 and not by
    // 10.
    const DWORD ticks = StepField(FieldStart(m_cursor) + 1, n);
    if (ticks == GetValueTicks())
        return;
    m_cursor = FieldStart(m_cursor);
    SetTicks(ticks, true);
}

DWORD CTimeCodeEditor::StepField(int position, int n)
{
    CTimeCodeCurPrj copy(m_value);
    const _tc_hmsf& step = kStep[position < 0 ? 0 : (position > 7 ? 7 : position)];
    for (int i = 0; i < n; ++i) {
        const DWORD before = copy.GetTicks();
        const _tc_hmsf now = copy.GetHmsf();
        copy.SetHmsf(now.hours + step.hours, now.minutes + step.minutes, now.seconds + step.seconds,
                     now.frames + step.frames);
        // Ticks that fall after an addition show that the value wrapped; the remaining steps are
        // dropped.
        if (copy.GetTicks() < before) {
            // Past the end of the day: stop one frame short of the song start.
            copy.SetFrameBeforeSongStart();
            break;
        }
    }
    for (int i = 0; i < -n; ++i) {
        const DWORD before = copy.GetTicks();
        // A true result ends the stepping with the ticks from before this subtraction.
        if (copy.SubtractHmsf(step))
            return before;
    }
    return copy.GetTicks();
}

void CTimeCodeEditor::OnFrameRateChanged()
{
    m_value.SetType(GetPrjTcType());
    SetTicks(GetTicks(), false);
}

void CTimeCodeEditor::OnSampleRateChanged()
{
    // The kind comes first, because the ticks per day are derived from it.
    m_value.m_kind = GetPrjSampleRate();
    m_value.m_ticksPerDay = CTimeCode::TicksPerDayOf(m_value.m_kind);
    m_value.TicksToFrames();
    m_value.FramesToHmsf();
    SetTicks(GetTicks(), false);
}

// ---------------------------------------------------------------- popup edit

BEGIN_MESSAGE_MAP(CPuEditTimeCode, LPopupEditCtrl)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CPuEditTimeCode::CPuEditTimeCode(LPopupEditOwner* owner, LPopupEditStyle* style, DWORD ticks)
    : LPopupEditCtrl(owner, TEXT_LIMIT, style)
{
    SetTicks(ticks, false);
}

void CPuEditTimeCode::Setup(LPCSTR)
{
    // The argument is ignored: the window starts with the editor's own text.
    LPopupEditCtrl::Setup(m_text);
    OnCursorMoved();
}

bool CPuEditTimeCode::OnMouseWheel(CPoint, int, double notches)
{
    Step(notches);
    return true;
}

bool CPuEditTimeCode::OnKeyCode(LONG key)
{
    if (ProcessKey(key))
        return true;
    const LONG code = GetKeyCode(key);
    if (code == LKEY_ENTER || code == LKEY_ESCAPE)
        return LPopupEditCtrl::OnKeyCode(key);
    // Other keys count as handled too, so they never reach the base class.
    return true;
}

void CPuEditTimeCode::OnTextChanged()
{
    RefreshText();
}

void CPuEditTimeCode::RefreshText()
{
    // Setting the text of an edit control resets its selection, so the field is selected again
    // afterwards.
    if (GetSafeHwnd())
        SetWindowText(m_text);
    OnCursorMoved();
}

void CPuEditTimeCode::OnCursorMoved()
{
    if (!GetSafeHwnd())
        return;
    const int first = CharIndexOfCursor(FieldStart(m_cursor));
    SetSel(first, first + 2);
    SendMessage(EM_SCROLLCARET);
}

void CPuEditTimeCode::ReloadValue()
{
    m_value.SetType(GetPrjTcType());
    // SetTicks is silent here, so the window is refreshed explicitly.
    SetTicks(GetValueTicks(), false);
    RefreshText();
}

DWORD CPuEditTimeCode::GetRelTicks()
{
    CTimeCodeCurPrj copy(m_value);
    if (GetSafeHwnd()) {
        LVariString text;
        LPopupEditCtrl::GetText(text);
        copy.ParseHmsf(text);
    }
    return copy.GetTicks();
}

void CPuEditTimeCode::OnChar(UINT ch, UINT, UINT)
{
    // The edit's own typing never runs: the editor owns the text.
    OnKeyCode(g_keyManager.WithModifiers(g_keyManager.CharToKeyCode(ch)));
}

void CPuEditTimeCode::OnKeyDown(UINT vk, UINT, UINT)
{
    const LONG code = g_keyManager.VirtualKeyToKeyCode(vk);
    if (code != LKEY_NONE)
        OnKeyCode(g_keyManager.WithModifiers(code));
}

int CPuEditTimeCode::CursorAtPoint(CPoint point) const
{
    // The low word holds the character index, the high word the line.
    const int index = LOWORD(CharFromPos(point));
    return FieldStart(CursorOfCharIndex(index));
}

void CPuEditTimeCode::OnLButtonDown(UINT, CPoint point)
{
    // The edit control handles the press first; releasing its capture stops a drag selection, and
    // the whole field is selected below.
    CWnd::Default();
    ::ReleaseCapture();
    m_cursor = CursorAtPoint(point);
    if (m_editing)
        SetTicks(GetValueTicks(), true);
    OnCursorMoved();
}

void CPuEditTimeCode::OnSetFocus(CWnd*)
{
    CWnd::Default();
    // A cursor in the hours field is kept, with any digit typed there; from a later field it
    // returns to the hours.
    if (m_cursor < CURSOR_MINUTES)
        return;
    m_cursor = 0;
    if (m_editing)
        SetTicks(GetValueTicks(), true);
    OnCursorMoved();
}

// ---------------------------------------------------------------- dialog edit

BEGIN_MESSAGE_MAP(CPuEditTimeCodeDlg, CPuEditTimeCode)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_MOUSEWHEEL, OnWheelMessage)
END_MESSAGE_MAP()

CPuEditTimeCodeDlg::CPuEditTimeCodeDlg() : CPuEditTimeCode(nullptr, nullptr, 0)
{
    // The dialog owns it: Enter and Escape belong to the dialog, and the
    // object is a member, never deleted with its window.
    SetSelfManaged(false);
}

void CPuEditTimeCodeDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // A held control swallows the press, so neither the caret nor the cursor moves.
    if (IsHeld()) {
        if (IsWindowEnabled() && onHeldClick)
            onHeldClick();
        return;
    }
    CPuEditTimeCode::OnLButtonDown(flags, point);
}

void CPuEditTimeCodeDlg::OnSetFocus(CWnd*)
{
    CWnd::Default();
    m_cursor = 0;
    if (m_editing)
        SetTicks(GetValueTicks(), true);
    OnCursorMoved();
}

LRESULT CPuEditTimeCodeDlg::OnWheelMessage(WPARAM wParam, LPARAM lParam)
{
    // The delta is signed and 120 is one notch, so a fine wheel's 60 passes on 0.5, which Step
    // accumulates.
    const short delta = GET_WHEEL_DELTA_WPARAM(wParam);
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ScreenToClient(&point);
    if (CPuEditTimeCode::OnMouseWheel(point, 0, delta / 120.0))
        return 0;
    return CWnd::Default();
}
