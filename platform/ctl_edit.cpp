// CEdit: the single-line edit control.
#include "platform/ctl_paint.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

// Everything the edit remembers between messages. Positions are caret gaps from 0 to text.size(),
// so "abc" has four of them. Anchor may lie on either side of caret; code that needs an ordered
// range takes it from Min and Max.
struct CEdit::State {
    std::string text;
    int anchor = 0;   // the selection runs from anchor to caret
    int caret = 0;
    int limit = 30000;
    int marginLeft = 1;
    int marginRight = 1;
    int scroll = 0;   // pixels the text is moved left
    bool readOnly = false;
    bool dragging = false;
    // One level of undo: what the text was before the last change.
    bool canUndo = false;
    // These three are a snapshot of text and selection that undo swaps with the live values. They
    // mean something only while canUndo is true.
    std::string undoText;
    int undoAnchor = 0;
    int undoCaret = 0;
    bool typing = false;   // the last change was typing at the caret
};

namespace {

int Min(const CEdit::State& s) { return std::min(s.anchor, s.caret); }
int Max(const CEdit::State& s) { return std::max(s.anchor, s.caret); }

// Only blanks and tabs separate words, so punctuation counts as part of the word it touches.
bool IsWordChar(char c) { return c != ' ' && c != '\t'; }

}  // namespace

// The state is made on first use, so whichever message arrives first finds it in place.
CEdit::State& CEdit::S()
{
    if (!m_state)
        m_state = std::make_shared<State>();
    return *m_state;
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, WC_EDITA, "", dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    // EM_SETSEL itself does not scroll, which is why bringing the caret into view takes a second
    // message.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // The ends are taken through the pointers because the message's return value holds only 16
    // bits of each.
    DWORD start = 0, end = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

void CEdit::ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo)
{
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
}

void CEdit::SetMargins(UINT nLeft, UINT nRight)
{
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(static_cast<WORD>(nLeft), static_cast<WORD>(nRight)));
}

int CEdit::CharFromPos(CPoint pt) const
{
    return LOWORD(::SendMessage(m_hWnd, EM_CHARFROMPOS, 0, PlatformPackPoint(pt.x, pt.y)));
}

namespace {

// Where the text and each caret position sit, in client pixels.
struct Layout {
    int left = 0;     // the formatting rectangle
    int right = 0;
    int top = 0;
    int origin = 0;   // x of character 0
    std::vector<int> pos;   // x of each caret position 0..n

    // An index outside the text gives the nearest end, so callers need not check the range.
    int XOf(int index) const { return pos.empty() ? origin : pos[std::clamp(index, 0, static_cast<int>(pos.size()) - 1)]; }
};

// Measures the text for the current font, style, margins and scroll. Nothing is cached, so a
// layout is out of date as soon as the text or s.scroll changes and must then be made again.
Layout MakeLayout(CWnd* wnd, const CEdit::State& s, HDC dc)
{
    Layout l;
    CRect rc;
    wnd->GetClientRect(&rc);
    const int border = (wnd->GetStyle() & WS_BORDER) ? 1 : 0;
    l.left = rc.left + border + s.marginLeft;
    l.right = rc.right - border - s.marginRight;
    const int height = ctl::FontHeight(dc);
    // Centres the line vertically, but a box lower than the font keeps the text's top at the
    // border instead of moving it above.
    l.top = std::max(border, (rc.Height() - height) / 2);
    const int n = static_cast<int>(s.text.size());
    // One entry more than there are characters: entry i is the width of the first i characters,
    // and entry 0 stays zero. Empty text therefore still has one caret position.
    std::vector<int> widths(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        SIZE size{};
        ::GetTextExtentPoint32(dc, s.text.c_str(), i, &size);
        widths[static_cast<std::size_t>(i)] = size.cx;
    }
    const int total = widths.back();
    const DWORD align = wnd->GetStyle() & (ES_CENTER | ES_RIGHT);
    const int room = l.right - l.left;
    // Alignment applies only while the text fits. With left 2, right 102 and a total of 40, right
    // alignment starts at 62 and centring at 32. Longer text starts at the left edge, moved by the
    // scroll, whatever the style.
    if (align == ES_RIGHT && total <= room)
        l.origin = l.right - total;
    else if (align == ES_CENTER && total <= room)
        l.origin = l.left + (room - total) / 2;
    else
        l.origin = l.left - s.scroll;
    for (int w : widths)
        l.pos.push_back(l.origin + w);
    return l;
}

}  // namespace

// Handles the edit's messages on the shared State. The lambdas below hold the steps that keys,
// mouse and messages have in common. User edits go through userReplace and caret moves through
// moveCaret, which keep undo, scrolling and repainting in step.
LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    State& s = S();
    // Taken once per message. It is the length before any edit, so code that runs after a change
    // must ask s.text.size() instead.
    const int n = static_cast<int>(s.text.size());

    // Calls the base class directly. Going through this class's own WM_SETTEXT would reset the
    // selection, the scroll and the undo step in the middle of an edit.
    auto syncText = [&] {
        // The window's own text follows the control's.
        CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
    };
    auto saveUndo = [&](bool typing) {
        // Typing "abc" saves only the text before the a, so one undo removes all three letters.
        // Clearing s.typing, as a caret move does, starts a new step with the next key.
        if (typing && s.typing && s.canUndo)
            return;   // one undo step per run of typing
        s.undoText = s.text;
        s.undoAnchor = s.anchor;
        s.undoCaret = s.caret;
        s.canUndo = true;
        s.typing = typing;
    };
    auto measure = [&]() {
        ctl::MeasureDC dc(ControlFont());
        return MakeLayout(this, s, dc);
    };
    auto scrollToCaret = [&] {
        if (!(GetStyle() & ES_AUTOHSCROLL)) {
            s.scroll = 0;
            return;
        }
        const Layout l = measure();
        const int x = l.XOf(s.caret);
        // Scrolls just far enough: with the right edge at 101 and the caret at 131, the scroll
        // grows by 30 and the caret lands on the edge.
        if (x > l.right)
            s.scroll += x - l.right;
        else if (x < l.left)
            s.scroll = std::max(0, s.scroll - (l.left - x));
        // Keep no empty space on the right when the text got shorter.
        const int textRight = l.XOf(static_cast<int>(s.text.size()));
        if (s.scroll > 0 && textRight < l.right)
            s.scroll = std::max(0, s.scroll - (l.right - textRight));
    };
    // Replaces the selection with text as the user does: limit, width
    // (without ES_AUTOHSCROLL), undo, EN_CHANGE. False when nothing changed.
    auto userReplace = [&](std::string insert, bool typing) {
        if (s.readOnly)
            return false;
        const int lo = Min(s), hi = Max(s);
        // The selected characters are about to go, so they count as free. With a limit of 10, 8
        // characters and 3 of them selected, 5 fit; a longer insert is cut to its first 5 and the
        // parent gets EN_MAXTEXT.
        const int room = s.limit - (n - (hi - lo));
        if (static_cast<int>(insert.size()) > room) {
            insert.resize(static_cast<std::size_t>(std::max(room, 0)));
            NotifyParent(EN_MAXTEXT);
        }
        if (insert.empty() && lo == hi)
            return false;
        std::string next = s.text.substr(0, static_cast<std::size_t>(lo)) + insert + s.text.substr(static_cast<std::size_t>(hi));
        // Removing text is exempt from this test, so a box that is already too full can still be
        // emptied. A refused insert leaves text, selection and undo as they were.
        if (!(GetStyle() & ES_AUTOHSCROLL) && !insert.empty()) {
            ctl::MeasureDC dc(ControlFont());
            const Layout l = MakeLayout(this, s, dc);
            if (ctl::TextWidth(dc, next) > l.right - l.left)
                return false;   // no room left in the box
        }
        // The order matters: the snapshot needs the old text and selection, and scrolling needs
        // the new ones. The notices come last, so a parent that reads the text in its handler gets
        // the new value.
        saveUndo(typing);
        s.text = std::move(next);
        s.anchor = s.caret = lo + static_cast<int>(insert.size());
        syncText();
        scrollToCaret();
        Invalidate();
        NotifyParent(EN_UPDATE);
        NotifyParent(EN_CHANGE);
        return true;
    };
    auto moveCaret = [&](int to, bool extend) {
        // The clamp lets the arrow keys pass caret - 1 or caret + 1 at the ends without checking.
        s.caret = std::clamp(to, 0, static_cast<int>(s.text.size()));
        if (!extend)
            s.anchor = s.caret;
        // Moving the caret ends the run of typing, so what is typed next can be undone by itself.
        s.typing = false;
        scrollToCaret();
        Invalidate();
    };
    auto copy = [&] {
        // Nothing is copied without a selection, and the text of a password edit never goes to the
        // clipboard from here.
        if (Max(s) > Min(s) && !(GetStyle() & ES_PASSWORD))
            if (QClipboard* cb = QGuiApplication::clipboard())
                cb->setText(QString::fromLatin1(s.text.substr(static_cast<std::size_t>(Min(s)), static_cast<std::size_t>(Max(s) - Min(s))).c_str()));
    };
    auto paste = [&] {
        QClipboard* cb = QGuiApplication::clipboard();
        if (!cb)
            return;
        // A character Latin-1 cannot hold becomes SUB, not '?': a check of
        // the text then sees it was not typed as such.
        std::string text;
        // The loop goes by UTF-16 units, so a character outside the basic plane gives two SUBs.
        for (const QChar ch : cb->text())
            text += ch.unicode() <= 0xFF ? static_cast<char>(ch.unicode()) : '\x1A';
        // One line: the pasted text ends at its first line break.
        text = text.substr(0, text.find_first_of("\r\n"));
        userReplace(text, false);
    };
    auto undo = [&] {
        if (!s.canUndo)
            return false;
        // Swapping keeps the undone text, so a second undo brings it back. canUndo stays true for
        // that reason.
        std::swap(s.text, s.undoText);
        std::swap(s.anchor, s.undoAnchor);
        std::swap(s.caret, s.undoCaret);
        s.typing = false;
        syncText();
        scrollToCaret();
        Invalidate();
        NotifyParent(EN_CHANGE);
        return true;
    };
    // Skips the blanks before the position and then the word before them. In "one two", 7 leads to
    // 4 and 4 leads to 0.
    auto wordLeft = [&](int from) {
        int i = from;
        while (i > 0 && !IsWordChar(s.text[static_cast<std::size_t>(i - 1)]))
            --i;
        while (i > 0 && IsWordChar(s.text[static_cast<std::size_t>(i - 1)]))
            --i;
        return i;
    };
    // The mirror of wordLeft, but it stops at the start of the next word: in "one two", 0 leads to
    // 4, past the blank.
    auto wordRight = [&](int from) {
        int i = from;
        while (i < n && IsWordChar(s.text[static_cast<std::size_t>(i)]))
            ++i;
        while (i < n && !IsWordChar(s.text[static_cast<std::size_t>(i)]))
            ++i;
        return i;
    };
    // The caret gap nearest to a client x (clicks and drags).
    auto gapAt = [&](int x) {
        const Layout l = measure();
        int best = 0;
        // With gaps at 10 and 20, x 14 gives the first and x 16 the second. A tie at 15 stays with
        // the left gap because the comparison is strict.
        for (int i = 0; i <= static_cast<int>(s.text.size()); ++i)
            if (std::abs(l.XOf(i) - x) < std::abs(l.XOf(best) - x))
                best = i;
        return best;
    };

    switch (message) {
    case WM_CREATE:
        s.readOnly = (GetStyle() & ES_READONLY) != 0;
        // The creation text is copied straight into the state, since it comes with WM_CREATE and
        // not through the WM_SETTEXT case here.
        if (const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam); cs && cs->lpszName)
            s.text = cs->lpszName;
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        s.text = text ? text : "";
        // Text set by the program starts afresh: the old selection may lie outside it, and undo
        // must not bring back what it replaced.
        s.anchor = s.caret = 0;
        s.scroll = 0;
        s.canUndo = false;
        s.typing = false;
        const LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
        Invalidate();
        return r;
    }
    case WM_GETTEXTLENGTH:
        return n;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        const int size = static_cast<int>(wParam);
        if (!buffer || size <= 0)
            return 0;
        // The size includes the terminator. With "hello" and a size of 5 the caller gets "hell"
        // and a result of 4.
        const int copied = std::min(n, size - 1);
        std::copy_n(s.text.data(), copied, buffer);
        buffer[copied] = '\0';
        return copied;
    }
    case WM_GETDLGCODE:
        // Keeps the dialog from using the arrow keys to move between controls, and tells it that
        // this control accepts EM_SETSEL.
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(Min(s));
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(Max(s));
        return MAKELRESULT(static_cast<WORD>(Min(s)), static_cast<WORD>(Max(s)));
    case EM_SETSEL: {
        int start = static_cast<int>(static_cast<INT_PTR>(wParam));
        int end = static_cast<int>(lParam);
        if (start == -1) {   // no selection, caret kept
            s.anchor = s.caret;
        } else {
            // Any end below zero or past the text means the end of the text, so 0 and -1 select
            // everything. A start greater than the end is kept as it is, with the caret on the
            // left.
            if (end < 0 || end > n)
                end = n;
            start = std::clamp(start, 0, n);
            s.anchor = start;
            s.caret = end;
        }
        s.typing = false;
        Invalidate();
        return 0;
    }
    case EM_SCROLLCARET:
        scrollToCaret();
        Invalidate();
        return TRUE;
    // Replacement by the program: unlike userReplace, it does not test read-only, limit or width,
    // and it sends the parent no notice.
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(lParam);
        const int lo = Min(s), hi = Max(s);
        if (wParam)
            saveUndo(false);
        s.text = s.text.substr(0, static_cast<std::size_t>(lo)) + (text ? text : "") + s.text.substr(static_cast<std::size_t>(hi));
        s.anchor = s.caret = lo + static_cast<int>(text ? std::strlen(text) : 0);
        syncText();
        scrollToCaret();
        Invalidate();
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. The minimum is taken before the cast, so a huge wParam
        // cannot turn negative.
        s.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return s.limit;
    case EM_CANUNDO:
        return s.canUndo;
    case EM_UNDO:
    case WM_UNDO:
        return undo();
    case EM_EMPTYUNDOBUFFER:
        s.canUndo = false;
        return 0;
    case EM_SETREADONLY:
        s.readOnly = wParam != 0;
        // The style bit follows s.readOnly, so code that reads the window style sees the same
        // answer as the tests here.
        ModifyStyle(s.readOnly ? 0 : ES_READONLY, s.readOnly ? ES_READONLY : 0);
        Invalidate();
        return TRUE;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            s.marginLeft = LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            s.marginRight = HIWORD(lParam);
        Invalidate();
        return 0;
    case EM_GETMARGINS:
        return MAKELRESULT(static_cast<WORD>(s.marginLeft), static_cast<WORD>(s.marginRight));
    case EM_POSFROMCHAR: {
        const Layout l = measure();
        // x can be negative when the text is scrolled, so the caller has to read the low word as
        // signed.
        return MAKELRESULT(static_cast<WORD>(l.XOf(static_cast<int>(wParam))), static_cast<WORD>(l.top));
    }
    case EM_CHARFROMPOS: {
        // The character under the point: the one whose cell holds x.
        const Layout l = measure();
        const int x = GET_X_LPARAM(lParam);
        int index = 0;
        // Unlike gapAt, this does not round to the nearest gap: in a cell from 10 to 20, x 16
        // still gives that cell's character. A point left of the text matches no cell and gives 0.
        if (x >= l.XOf(n))
            index = n;
        else
            for (int i = 0; i < n; ++i)
                if (x >= l.XOf(i) && x < l.XOf(i + 1)) {
                    index = i;
                    break;
                }
        return MAKELRESULT(static_cast<WORD>(index), 0);
    }
    case WM_CLEAR:
        if (Max(s) > Min(s))
            userReplace("", false);
        return 0;
    case WM_COPY:
        copy();
        return 0;
    case WM_CUT:
        // On a read-only edit the copy still takes place and userReplace refuses the removal.
        copy();
        if (Max(s) > Min(s))
            userReplace("", false);
        return 0;
    case WM_PASTE:
        paste();
        return 0;
    case WM_KEYDOWN: {
        const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
        switch (wParam) {
        case VK_LEFT:
            // A plain arrow with a selection only drops it, leaving the caret at that side. With 2
            // to 5 selected, Left goes to 2 and Right to 5, wherever the caret was.
            if (!shift && Max(s) > Min(s) && !control)
                moveCaret(Min(s), false);
            else
                moveCaret(control ? wordLeft(s.caret) : s.caret - 1, shift);
            break;
        case VK_RIGHT:
            if (!shift && Max(s) > Min(s) && !control)
                moveCaret(Max(s), false);
            else
                moveCaret(control ? wordRight(s.caret) : s.caret + 1, shift);
            break;
        case VK_HOME: moveCaret(0, shift); break;
        case VK_END: moveCaret(n, shift); break;
        case VK_DELETE:
            if (shift) {   // Shift+Delete cuts
                copy();
                if (Max(s) > Min(s))
                    userReplace("", false);
            } else if (Max(s) > Min(s)) {
                userReplace("", false);
            } else if (s.caret < n && !s.readOnly) {
                // Selects the character after the caret so that the ordinary removal deletes it.
                // The read-only test comes first because otherwise a refused removal would leave
                // that character selected.
                s.anchor = s.caret + 1;
                userReplace("", false);
            }
            break;
        case VK_INSERT:
            if (control)
                copy();
            else if (shift)
                paste();
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_CHAR: {
        const unsigned char c = static_cast<unsigned char>(wParam);
        switch (c) {
        case 3: copy(); return 0;    // Control+C
        case 22: paste(); return 0;  // Control+V
        case 24:                      // Control+X
            copy();
            if (Max(s) > Min(s))
                userReplace("", false);
            return 0;
        case 26: undo(); return 0;   // Control+Z
        case 8:                       // Backspace
            // Selects the character before the caret, as Delete does with the one after it. At
            // position 0 the selection stays empty and userReplace does nothing.
            if (Max(s) == Min(s) && s.caret > 0 && !s.readOnly)
                s.anchor = s.caret - 1;
            // Counts as typing, so letters and the backspaces among them are undone in one step.
            userReplace("", true);
            return 0;
        default:
            break;
        }
        // Other control characters insert nothing.
        if (c < 32 || c == 127)
            return 0;
        char ch = static_cast<char>(c);
        if (GetStyle() & ES_UPPERCASE)
            ch = static_cast<char>(std::toupper(c));
        else if (GetStyle() & ES_LOWERCASE)
            ch = static_cast<char>(std::tolower(c));
        if ((GetStyle() & ES_NUMBER) && (c < '0' || c > '9'))
            return 0;
        userReplace(std::string(1, ch), true);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus();
        const bool shift = (wParam & MK_SHIFT) != 0;
        moveCaret(gapAt(GET_X_LPARAM(lParam)), shift);
        s.dragging = true;
        // With the capture, moves and the button's release arrive even when the pointer has left
        // the control, so a drag can go on past its edges.
        SetCapture();
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const int at = gapAt(GET_X_LPARAM(lParam));
        // The step of one keeps a click at the start of a word inside it. In "one two", gap 4
        // becomes 5 and leads back to 4; from 4 itself wordLeft would pick "one". The selection
        // includes the blanks after the word.
        s.anchor = wordLeft(std::min(at + 1, n));
        s.caret = wordRight(s.anchor);
        Invalidate();
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.dragging)
            moveCaret(gapAt(GET_X_LPARAM(lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        if (s.dragging) {
            // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED while it
            // runs. The test leaves alone a capture that another window has taken since.
            s.dragging = false;
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window can take the capture during a drag; without this, later moves would go on
        // extending the selection with no button held.
        s.dragging = false;
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_SETFOCUS:
        NotifyParent(EN_SETFOCUS);
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    case WM_KILLFOCUS:
        s.typing = false;
        NotifyParent(EN_KILLFOCUS);
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    case WM_PAINT: {
        ctl::PaintScope paint(this, ControlFont());
        CPaintDC& dc = paint.dc;
        const CRect& rc = paint.rc;
        const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
        const bool plain = s.readOnly || !enabled;
        // Read-only and disabled edits are coloured as statics.
        const COLORREF textColor = ctl::FillBackground(this, dc, rc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                       enabled ? ctl::kText : ctl::kGrayText,
                                                       plain ? ctl::kFace : ctl::kWindow);
        if (GetStyle() & WS_BORDER)
            ctl::Frame(dc, rc, ctl::kFrame);
        const Layout l = MakeLayout(this, s, dc);
        const int clipLeft = rc.left + ((GetStyle() & WS_BORDER) ? 1 : 0);
        const int clipRight = rc.right - ((GetStyle() & WS_BORDER) ? 1 : 0);
        // Keeps scrolled text off the side borders. The DC takes a copy of the region, so it can
        // be deleted at once.
        HRGN clip = ::CreateRectRgn(clipLeft, rc.top, clipRight, rc.bottom);
        ::ExtSelectClipRgn(dc, clip, RGN_AND);
        ::DeleteObject(clip);
        const bool focused = ::GetFocus() == m_hWnd;
        const std::string shown = (GetStyle() & ES_PASSWORD) ? std::string(s.text.size(), '*') : s.text;
        ctl::Text(dc, l.origin, l.top, shown, textColor);
        if ((focused || (GetStyle() & ES_NOHIDESEL)) && Max(s) > Min(s)) {
            const CRect sel(l.XOf(Min(s)), l.top, l.XOf(Max(s)), l.top + ctl::FontHeight(dc));
            // The selected part is painted over the full text already drawn, first its background
            // and then its characters in the highlight colour.
            ctl::Fill(dc, sel, ctl::kHighlight);
            ctl::Text(dc, sel.left, l.top,
                      shown.substr(static_cast<std::size_t>(Min(s)), static_cast<std::size_t>(Max(s) - Min(s))),
                      ctl::kHighlightText);
        }
        if (focused && Max(s) == Min(s)) {
            // The caret is a one-pixel bar drawn by the paint itself, which is why moving it must
            // invalidate the window. The minimum keeps it visible when the text ends at or beyond
            // the right edge.
            const int x = std::min(l.XOf(s.caret), clipRight - 1);
            ctl::Fill(dc, CRect(x, l.top, x + 1, l.top + ctl::FontHeight(dc)), textColor);
        }
        return 0;
    }
    default:
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    }
}
