// CComboBox (drop-down list) and its item list.
#include "platform/ctl_paint.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// ---- PlatformComboList ------------------------------------------------------------------------

namespace {

// Implements a drop-down list box: PlatformComboList holds the items and the selection, and
// CComboBox answers the CB_ messages from it, paints the closed box and handles mouse and keys.
// The dropped list is a pop-up menu tracked until the user picks or cancels. User choices pass
// through the choose lambda, which notifies the parent with CBN_SELCHANGE, while CB_SETCURSEL and
// CB_SELECTSTRING change the selection silently. Searches ignore case byte by byte and wrap around
// the end of the list.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool EqualsNoCase(const std::string& text, const char* other)
{
    // With equal lengths a prefix match covers the whole text. The length test also spares the
    // comparison for most unequal strings.
    return text.size() == std::strlen(other) && StartsWithNoCase(text, other);
}

// Every index once, starting after startAfter (-1 or out of range: from 0)
// and going on from the top past the end.
template <class Match>
int SearchFrom(int count, int startAfter, Match match)
{
    if (count <= 0)
        return CB_ERR;
    // With 5 items and startAfter 3 the order is 4, 0, 1, 2, 3, so the start item itself is tried
    // last. With startAfter 4, first is 5 and the modulo brings it back to 0.
    const int first = startAfter < 0 || startAfter >= count ? 0 : startAfter + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        if (match(i))
            return i;
    }
    return CB_ERR;
}

}  // namespace

// Appends without sorting, and the selection stays where it was. Null text is stored as an empty
// string.
int PlatformComboList::Add(const char* text)
{
    m_items.push_back(Item{text ? text : "", 0});
    return Count() - 1;
}

int PlatformComboList::Insert(int index, const char* text)
{
    // As with CB_INSERTSTRING, -1 means the end of the list. An index equal to Count() also
    // appends; anything beyond is refused.
    if (index == -1)
        return Add(text);
    if (index < 0 || index > Count())
        return CB_ERR;
    m_items.insert(m_items.begin() + index, Item{text ? text : "", 0});
    // The selection follows its item, not its position: with item 2 selected, an insertion at 1
    // makes it 3.
    if (m_sel >= index)
        ++m_sel;
    return index;
}

int PlatformComboList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return CB_ERR;
    m_items.erase(m_items.begin() + index);
    // Deleting the selected item leaves no selection, and deleting one above it moves the index up
    // with its item: 3 becomes 2. The result is the number of items left.
    if (m_sel == index)
        m_sel = -1;
    else if (m_sel > index)
        --m_sel;
    return Count();
}

void PlatformComboList::Reset()
{
    m_items.clear();
    m_sel = -1;
}

// An index out of range clears the selection and answers CB_ERR, so selecting -1, the usual way to
// clear it, gives that result too.
int PlatformComboList::Select(int index)
{
    if (index < 0 || index >= Count()) {
        m_sel = -1;
        return CB_ERR;
    }
    m_sel = index;
    return index;
}

int PlatformComboList::FindPrefix(int startAfter, const char* text) const
{
    // Null counts as an empty prefix, which matches the first item tried.
    const char* prefix = text ? text : "";
    return SearchFrom(Count(), startAfter, [&](int i) { return StartsWithNoCase(m_items[i].text, prefix); });
}

int PlatformComboList::FindExact(int startAfter, const char* text) const
{
    const char* other = text ? text : "";
    return SearchFrom(Count(), startAfter, [&](int i) { return EqualsNoCase(m_items[i].text, other); });
}

// Null for an index out of range, including the -1 of an empty selection, so callers can pass
// Selection() unchecked. The pointer is good until the list next changes, since the items sit in a
// vector.
const PlatformComboList::Item* PlatformComboList::At(int index) const
{
    return index >= 0 && index < Count() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
}

PlatformComboList::Item* PlatformComboList::At(int index)
{
    return index >= 0 && index < Count() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
}

// ---- CComboBox -----------------------------------------------------------------------------------

struct CComboBox::State {
    PlatformComboList list;
    int listHeight = 0;   // of the dropped list (the template's height)
    // True while the pop-up menu is being tracked; it keeps a second one from opening.
    bool dropped = false;
};

// Made on first use, so a message handled while the window is still being created finds its state.
CComboBox::State& CComboBox::S()
{
    if (!m_state)
        m_state = std::make_shared<State>();
    return *m_state;
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CreateEx(0, WC_COMBOBOXA, "", dwStyle, rect, pParentWnd, nID))
        return FALSE;
    PlatformAfterCreate();
    return TRUE;
}

void CComboBox::PlatformAfterCreate()
{
    // The rectangle given is that of the dropped list; the box is one line high.
    CRect rc;
    GetWindowRect(&rc);
    HWND parent = ::GetParent(m_hWnd);
    POINT topLeft{rc.left, rc.top};
    // GetWindowRect answers screen coordinates, but MoveWindow places a child in its parent's
    // client area, hence the conversion.
    if (parent && (GetStyle() & WS_CHILD))
        ::ScreenToClient(parent, &topLeft);
    S().listHeight = rc.Height();
    ctl::MeasureDC dc(ControlFont());
    // A font 13 pixels high gives a box of 21.
    MoveWindow(topLeft.x, topLeft.y, rc.Width(), ctl::FontHeight(dc) + 8, FALSE);
}

std::string CComboBox::PlatformGetLBText(int nIndex) const
{
    const int n = GetLBTextLen(nIndex);
    // A bad index gives CB_ERR, which is negative, and ends as an empty string.
    if (n < 0)
        return std::string();
    // One character more for the NUL that CB_GETLBTEXT writes; the resize below takes it off
    // again.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    GetLBText(nIndex, text.data());
    text.resize(static_cast<std::size_t>(n));
    return text;
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    State& s = S();
    PlatformComboList& list = s.list;
    const char* text = reinterpret_cast<const char*>(lParam);
    // The signed cast brings back an index of -1 that was passed as a WPARAM.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));

    // The user's choice: a new selection notifies.
    auto choose = [&](int i) {
        // Picking the current item again is no change, so the parent hears nothing. The range test
        // also lets the key handling pass -1 for an empty list or a failed search.
        if (i < 0 || i >= list.Count() || i == list.Selection())
            return;
        list.Select(i);
        Invalidate();
        NotifyParent(CBN_SELCHANGE);
    };
    auto dropDown = [&] {
        if (s.dropped || list.Count() == 0)
            return;
        // Sent before the menu is built, so items the parent changes in its handler appear in it.
        NotifyParent(CBN_DROPDOWN);
        CMenu menu;
        menu.CreatePopupMenu();
        for (int i = 0; i < list.Count(); ++i)
            menu.AppendMenu(MF_STRING | (i == list.Selection() ? MF_CHECKED : 0), static_cast<UINT_PTR>(i + 1),
                            list.At(i)->text.c_str());
        CRect rc;
        GetWindowRect(&rc);
        s.dropped = true;
        const HWND self = m_hWnd;
        const UINT chosen = static_cast<UINT>(
            ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, rc.left, rc.bottom, 0, self, nullptr));
        // Messages run while the menu is up and may destroy this window. The handle was copied
        // beforehand so that this test touches no member.
        if (!::IsWindow(self))
            return;
        // Cleared before the notifications, so a handler that asks CB_GETDROPPEDSTATE hears that
        // the list is closed.
        s.dropped = false;
        if (chosen != 0)
            choose(static_cast<int>(chosen) - 1);
        NotifyParent(CBN_CLOSEUP);
    };

    switch (message) {
    case CB_ADDSTRING: {
        // No repaint: an appended item changes neither the selection nor the text in the closed
        // box.
        const int at = list.Add(text);
        return at;
    }
    case CB_INSERTSTRING: {
        const int at = list.Insert(index, text);
        Invalidate();
        return at;
    }
    case CB_DELETESTRING: {
        const int left = list.Delete(index);
        Invalidate();
        return left;
    }
    case CB_RESETCONTENT:
        list.Reset();
        Invalidate();
        return CB_OKAY;
    case CB_GETCOUNT:
        return list.Count();
    case CB_GETCURSEL:
        return list.Selection();
    case CB_SETCURSEL: {
        const int r = list.Select(index);
        Invalidate();
        return r;
    }
    case CB_GETLBTEXT: {
        const PlatformComboList::Item* item = list.At(index);
        if (!item || !lParam)
            return CB_ERR;
        // Copies the NUL as well, so the caller's buffer needs the length from CB_GETLBTEXTLEN
        // plus one. The returned length leaves the NUL out.
        std::memcpy(reinterpret_cast<char*>(lParam), item->text.c_str(), item->text.size() + 1);
        return static_cast<LRESULT>(item->text.size());
    }
    case CB_GETLBTEXTLEN: {
        const PlatformComboList::Item* item = list.At(index);
        return item ? static_cast<LRESULT>(item->text.size()) : CB_ERR;
    }
    case CB_GETITEMDATA: {
        const PlatformComboList::Item* item = list.At(index);
        return item ? static_cast<LRESULT>(item->data) : CB_ERR;
    }
    case CB_SETITEMDATA: {
        PlatformComboList::Item* item = list.At(index);
        if (!item)
            return CB_ERR;
        item->data = static_cast<DWORD_PTR>(lParam);
        return CB_OKAY;
    }
    case CB_FINDSTRING:
        return list.FindPrefix(index, text);
    case CB_FINDSTRINGEXACT:
        return list.FindExact(index, text);
    case CB_SELECTSTRING: {
        const int found = list.FindPrefix(index, text);
        // Without a match the old selection stays.
        if (found != CB_ERR) {
            list.Select(found);
            Invalidate();
        }
        return found;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            dropDown();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.dropped;
    case WM_GETDLGCODE:
        // Asks the dialog to hand over arrow keys and characters, which it would otherwise use for
        // moving the focus and for mnemonics.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus();
        dropDown();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
        // F4 and Alt with an up or down arrow open the list. Other Alt combinations go on to the
        // default handling below.
        if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
            dropDown();
            return 0;
        }
        if (message == WM_SYSKEYDOWN)
            return CWnd::DefWindowProc(message, wParam, lParam);
        switch (wParam) {
        case VK_UP:
        // With nothing selected (-1) this picks the first item; at item 0 it stays there and
        // choose ignores it.
        case VK_LEFT: choose(list.Selection() <= 0 ? 0 : list.Selection() - 1); break;
        case VK_DOWN:
        // From no selection, -1 + 1 picks item 0. At the last item the limit keeps the index
        // unchanged, and no notification goes out.
        case VK_RIGHT: choose(std::min(list.Selection() + 1, list.Count() - 1)); break;
        case VK_HOME: choose(0); break;
        case VK_END: choose(list.Count() - 1); break;
        case VK_PRIOR: choose(std::max(0, list.Selection() - 8)); break;
        // A page is 8 items. With nothing selected the count starts from 0, so a list of 5 goes to
        // item 4 and a list of 20 to item 8.
        case VK_NEXT: choose(std::min(list.Count() - 1, std::max(0, list.Selection()) + 8)); break;
        default: break;
        }
        return 0;
    }
    case WM_CHAR: {
        // Typing a character picks the next item that starts with it.
        const char c = static_cast<char>(wParam);
        // Leaves out control characters such as Enter, Tab and Backspace. The unsigned cast lets
        // accented letters above 127 through.
        if (static_cast<unsigned char>(c) >= 32) {
            const char prefix[2] = {c, '\0'};
            // The search starts after the selection, so repeating a letter walks through the items
            // that begin with it and wraps at the end. A lone match finds itself again and changes
            // nothing.
            choose(list.FindPrefix(list.Selection(), prefix));
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        NotifyParent(message == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    case WM_PAINT: {
        ctl::PaintScope paint(this, ControlFont());
        CPaintDC& dc = paint.dc;
        const CRect& rc = paint.rc;
        const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
        ctl::Fill(dc, rc, enabled ? ctl::kWindow : ctl::kFace);
        ctl::Frame(dc, rc, ctl::kFrame);
        const int arrow = ::GetSystemMetrics(SM_CXVSCROLL);
        const CRect button(rc.right - arrow, rc.top + 1, rc.right - 1, rc.bottom - 1);
        ctl::Fill(dc, button, ctl::kLight);
        const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
        // Four rows, 7, 5, 3 and 1 pixels wide, make a triangle pointing down.
        for (int i = 0; i < 4; ++i)   // the arrow
            ctl::Fill(dc, CRect(cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i), enabled ? ctl::kText : ctl::kGrayText);
        const bool focused = ::GetFocus() == m_hWnd;
        const CRect field(rc.left + 2, rc.top + 2, button.left - 1, rc.bottom - 2);
        if (focused)
            ctl::Fill(dc, field, ctl::kHighlight);
        // Without a selection the field stays empty.
        if (const PlatformComboList::Item* item = list.At(list.Selection()))
            ctl::Text(dc, field.left + 2, (rc.Height() - ctl::FontHeight(dc)) / 2, item->text,
                      !enabled ? ctl::kGrayText : focused ? ctl::kHighlightText : ctl::kText);
        return 0;
    }
    default:
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    }
}
