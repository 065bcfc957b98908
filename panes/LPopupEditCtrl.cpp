/*
 * Runs an edit control over a pane from opening to its end. Open creates the window, makes the
 * editor the root's active one and starts a periodical check that cancels when the owner's
 * rectangle changes. Typed and pasted text goes through the style's character filter. Commit,
 * Leave and Cancel all pass through End, which detaches a self-managed editor, posts its deletion
 * and then tells the owner. Editor, root and owner point at each other, so Detach must clear these
 * links before the editor goes.
 */
#include "panes/LPopupEditCtrl.h"

#include <cstdlib>
#include <string>

#include "panes/LKeyManager.h"
#include "panes/LPane.h"
#include "panes/LPaneRoot.h"

namespace {

// Posted by a self-managed editor to itself once it ended.
constexpr UINT WM_LPOPUPEDIT_DELETE = WM_APP + 0x3F00;

// The editor's periodical check of its owner's rectangle.
constexpr double CHECK_INTERVAL_MS = 10.0;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

// ---- style -----------------------------------------------------------------------------------------

LPopupEditStyle& LPopupEditStyle::Default()
{
    // Never destroyed: editors may outlive static destruction order.
    static LPopupEditStyle* const style = new LPopupEditStyle;
    return *style;
}

int LPopupEditStyle::GetLineHeight()
{
    // lfHeight is negative when a font is given by character height, hence the absolute value: -11
    // with the default extra height of 6 gives a line of 17.
    LOGFONT lf{};
    if (m_font)
        m_font->GetLogFont(&lf);
    else
        ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    return std::abs(static_cast<int>(lf.lfHeight)) + m_extraLineHeight;
}

void LPopupEditStyle::OnCtlColor(CDC* dc, HBRUSH& brush)
{
    dc->SetTextColor(m_textColor);
    dc->SetBkColor(m_bkColor);
    if (m_brush.GetSafeHandle())
        brush = static_cast<HBRUSH>(m_brush.GetSafeHandle());
}

void LPopupEditStyle::ApplyMargins(CEdit* edit)
{
    edit->SetMargins(static_cast<UINT>(m_leftMargin), static_cast<UINT>(m_rightMargin));
}

void LPopupEditStyle::ApplyFont(CEdit* edit)
{
    if (m_font)
        edit->SetFont(m_font, TRUE);
}

void LPopupEditStyle::FilterText(LPCSTR text, LVariString& out)
{
    // A null text gives an empty result. The cast to unsigned char keeps bytes above 127 from
    // turning into huge UINT values in IsCharAllowed.
    std::string kept;
    for (const char* p = text; p && *p; ++p)
        if (IsCharAllowed(static_cast<unsigned char>(*p)))
            kept.push_back(*p);
    out = kept.c_str();
}

// ---- owner -----------------------------------------------------------------------------------------

LPopupEditOwner::~LPopupEditOwner()
{
    if (LPopupEditCtrl* editor = m_editor) {
        // Runs in the base destructor, so the cancel callback reaches only this class's empty
        // version, not an override. A self-managed editor clears m_editor through Detach during
        // this call.
        editor->Cancel();
        // An editor that is not self-managed stays; it must not call back here.
        if (m_editor == editor)
            editor->m_owner = nullptr;
        m_editor = nullptr;
    }
}

CRect LPopupEditOwner::GetPopupEditRect()
{
    return m_pane ? m_pane->GetRootRect() : CRect();
}

// ---- editor ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LPopupEditCtrl, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_MESSAGE(WM_LPOPUPEDIT_DELETE, OnDeleteLater)
END_MESSAGE_MAP()

LPopupEditCtrl::LPopupEditCtrl(LPopupEditOwner* owner, LONG textLimit, LPopupEditStyle* style)
    : m_owner(owner), m_limit(textLimit), m_style(style ? style : &LPopupEditStyle::Default())
{
    SetInterval(CHECK_INTERVAL_MS);
    PausePeriodical();
}

LPopupEditCtrl::~LPopupEditCtrl()
{
    Detach();
}

void LPopupEditCtrl::Detach()
{
    // May run more than once, since End, PostNcDestroy and the destructor all come here. The
    // root's and the owner's pointers are cleared only while they still name this editor, so a
    // newer one stays registered.
    PausePeriodical();
    if (LPaneRoot* root = GetRoot()) {
        if (root->GetActivePopupEdit() == this)
            root->SetActivePopupEdit(nullptr);
        SetRoot(nullptr);
    }
    if (m_owner && m_owner->m_editor == this)
        m_owner->m_editor = nullptr;
    m_owner = nullptr;
}

bool LPopupEditCtrl::Open(const RECT& rect, CWnd* wnd, LPCSTR text, bool selectAll)
{
    CRect r(rect);
    // A rectangle lower than one line grows downwards: top 10 and bottom 22 with a line height of
    // 17 become 10 and 27.
    const int lineHeight = m_style->GetLineHeight();
    if (r.Height() < lineHeight)
        r.bottom = r.top + lineHeight;
    if (!wnd && m_owner && m_owner->GetPopupEditPane())
        wnd = m_owner->GetPopupEditPane()->GetHostWnd();
    if (!wnd || !Create(m_style->m_windowStyle, r, wnd, GetCtrlId()))
        return false;

    if (auto* root = dynamic_cast<LPaneRoot*>(wnd)) {
        // The slot is emptied before the previous editor leaves, because Leave runs its owner's
        // commit code, which then finds no active editor in the root.
        if (LPopupEdit* previous = root->GetActivePopupEdit(); previous && previous != this) {
            root->SetActivePopupEdit(nullptr);
            previous->Leave();
        }
        root->SetActivePopupEdit(this);
        SetRoot(root);
    }
    if (m_owner)
        m_owner->m_editor = this;

    Setup(text);
    if (selectAll)
        SelectAll();
    SetFocus();
    // The rectangle is recorded before the periodical starts, as CheckOwnerRect cancels on any
    // difference from it.
    m_watched = m_owner ? m_owner->GetPopupEditRect() : CRect();
    ArmPeriodical();
    return true;
}

void LPopupEditCtrl::Setup(LPCSTR text)
{
    m_style->ApplyFont(this);
    m_style->ApplyMargins(this);
    SetText(text);
    // The control's own limit holds only for typing and pasting, not for SetWindowText, which is
    // why SetText cuts the text itself.
    if (m_limit > 0)
        LimitText(m_limit);
    if (m_style->SelectAllOnOpen())
        SelectAll();
}

void LPopupEditCtrl::SetText(LPCSTR text)
{
    LVariString filtered;
    m_style->FilterText(text, filtered);
    std::string shown = filtered.GetText();
    if (m_limit > 0) {
        if (shown.size() > static_cast<size_t>(m_limit))
            shown.resize(static_cast<size_t>(m_limit));
        // Trimming follows the cut, so blanks exposed by it go too: with limit 5, "abcd efg" is
        // cut to "abcd " and shown as "abcd". Without a limit trailing blanks stay.
        while (!shown.empty() && IsBlank(shown.back()))
            shown.pop_back();
    }
    LVariString current;
    GetText(current);
    // Setting the same text again would needlessly move the caret to the start.
    if (!current.Equals(shown.c_str()))
        SetWindowText(shown.c_str());
}

void LPopupEditCtrl::GetText(LVariString& text) const
{
    const int length = GetWindowTextLength();
    // One more byte than the length, for the terminating zero that GetWindowText writes.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(buffer.data(), length + 1);
    text = buffer.c_str();
}

void LPopupEditCtrl::FilterText()
{
    LVariString text;
    GetText(text);
    LVariString filtered;
    m_style->FilterText(text, filtered);
    if (filtered == text)
        return;
    int start = 0;
    int end = 0;
    // The selection is read before SetWindowText resets it. With "12x3" and the caret at 3,
    // dropping the x changes the length by -1 and the caret lands at 2, still before the 3.
    GetSel(start, end);
    const int change = filtered.GetLength() - text.GetLength();
    SetWindowText(filtered);
    int caret = start + change;
    if (caret < 0)
        caret = 0;
    SetSel(caret, caret);   // scrolls the caret into view
}

void LPopupEditCtrl::SelectAll()
{
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
}

void LPopupEditCtrl::OnEditCmd(UINT id)
{
    switch (id) {
    case LEDITCMD_CLEAR:
        SendMessage(WM_CLEAR);
        break;
    case LEDITCMD_COPY:
        SendMessage(WM_COPY);
        break;
    case LEDITCMD_CUT:
        SendMessage(WM_CUT);
        break;
    case LEDITCMD_PASTE:
        SendMessage(WM_PASTE);
        // WM_PASTE does not pass through OnChar, so refused characters are removed afterwards.
        FilterText();
        break;
    case LEDITCMD_SELECT_ALL:
        SelectAll();
        break;
    case LEDITCMD_UNDO:
        SendMessage(EM_UNDO);
        break;
    default:
        break;
    }
}

bool LPopupEditCtrl::OnKeyCode(LONG key)
{
    const LONG code = GetKeyCode(key);
    // Without self-management Enter and Escape are not taken here and go on to the edit control.
    if (m_selfManaged) {
        if (code == LKEY_ENTER) {
            Commit();
            return true;
        }
        if (code == LKEY_ESCAPE) {
            Cancel();
            return true;
        }
    }
    // Control+A arrives as the character 1 with Control held.
    if (code == LKEY_CHAR + 1 && ((key >> 16) & 0xFF) == (LKEY_MOD_CONTROL >> 16)) {
        SelectAll();
        return true;
    }
    return false;
}

void LPopupEditCtrl::OnKeyDown(UINT vk, UINT, UINT)
{
    LONG key = g_keyManager.WithModifiers(g_keyManager.VirtualKeyToKeyCode(vk));
    if (key != LKEY_NONE && OnKeyCode(key))
        return;
    Default();
}

void LPopupEditCtrl::OnChar(UINT ch, UINT, UINT)
{
    LONG key = g_keyManager.WithModifiers(g_keyManager.CharToKeyCode(ch));
    if (OnKeyCode(key))
        return;
    // Control characters are asked about too: a style that refuses 8 disables Backspace.
    if (IsCharAllowed(ch))
        Default();
    FilterText();
}

void LPopupEditCtrl::CheckOwnerRect()
{
    if (!m_owner)
        return;
    const CRect now = m_owner->GetPopupEditRect();
    if (!now.EqualRect(&m_watched))
        Cancel();
}

void LPopupEditCtrl::Commit()
{
    End(Ending::Commit);
}

void LPopupEditCtrl::Leave()
{
    End(Ending::Leave);
}

void LPopupEditCtrl::Cancel()
{
    End(Ending::Cancel);
}

void LPopupEditCtrl::End(Ending how)
{
    PausePeriodical();
    // Kept in a local because Detach clears m_owner before the owner is told.
    LPopupEditOwner* owner = m_owner;
    bool deleteNow = false;
    if (m_selfManaged) {
        // A second ending, for instance a Cancel from inside the owner's commit callback, stops
        // here, so the owner hears of one ending only.
        if (m_ended)
            return;
        m_ended = true;
        Detach();
        if (GetSafeHwnd()) {
            ShowWindow(SW_HIDE);
            m_deletePosted = PostMessage(WM_LPOPUPEDIT_DELETE) != FALSE;
        }
        // Never opened: no key handling or press can be under way.
        deleteNow = !m_deletePosted && !GetSafeHwnd();
    }
    // The owner is told last: it may end the window this editor lives in.
    if (owner) {
        switch (how) {
        case Ending::Commit:
            owner->OnPopupEditCommit(this);
            break;
        case Ending::Leave:
            owner->OnPopupEditLeave(this);
            break;
        case Ending::Cancel:
            owner->OnPopupEditCancel(this);
            break;
        }
    }
    // Tests a local, since the owner's callback may have destroyed the window and this object with
    // it.
    if (deleteNow)
        delete this;
}

LRESULT LPopupEditCtrl::OnDeleteLater(WPARAM, LPARAM)
{
    DestroyWindow();   // a self-managed editor deletes itself with its window
    return 0;
}

void LPopupEditCtrl::PostNcDestroy()
{
    CEdit::PostNcDestroy();
    if (!m_selfManaged)
        return;
    // m_ended is set before the callback, so an owner that calls Cancel from it does not start
    // another ending.
    if (!m_ended) {
        // The window went while the edit was open (its parent closed).
        m_ended = true;
        LPopupEditOwner* owner = m_owner;
        Detach();
        if (owner)
            owner->OnPopupEditCancel(this);
    }
    delete this;
}
