// Input: Qt events of our widgets become mouse and key messages; software
// capture, focus, activation, cursors and the tracked key state.
#include "platform/wnd_internal.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace wnd {

// Raised while the event filter handles a Qt event. Handlers may cause further events, so this is
// a depth and not a flag.
int g_filterDepth = 0;

namespace {

// ---------------------------------------------------------------- state

HWND g_capture = nullptr;
// These handles may outlive their windows, so the getters pass them through Live, which turns a
// dead one into null.
HWND g_focus = nullptr;
HWND g_active = nullptr;
// Set while SetFocus moves Qt's focus. The FocusIn event that follows from it is our own doing,
// and FocusFromQt must not take it for a new change.
bool g_settingQtFocus = false;
// Set while Qt's own focus change is followed: Qt has activated the window
// already, and asking it again would fight its queued activations.
bool g_focusFromQt = false;
POINT g_cursorPos{0, 0};
// The QPointer becomes null when the widget is deleted, so SetCursor can test it at any later
// time.
QPointer<QWidget> g_cursorWidget;
HCURSOR g_cursor = nullptr;
bool g_keyDown[256] = {};
// The modifiers are kept apart from g_keyDown because each mouse, wheel and key event brings their
// current state. A change made while another program had the keyboard is caught up that way.
bool g_shift = false, g_control = false, g_alt = false;
bool g_lbutton = false, g_rbutton = false, g_mbutton = false;

// The last press that may still become a double click. The button field holds the down message,
// such as WM_LBUTTONDOWN, and a null hwnd means that nothing is pending.
struct DoubleClick {
    HWND hwnd = nullptr;
    UINT button = 0;
    unsigned long long time = 0;
    POINT pt{};
} g_dbl;

struct NativeDefault {
    HWND hwnd;
    bool reached;
};
// Used as a stack with one entry for each running dispatch to a factory-made widget, since a
// handler can start another dispatch before the first returns.
std::vector<NativeDefault> g_native;

HWND Live(HWND h) { return Find(h) ? h : nullptr; }

// ---------------------------------------------------------------- keys

struct KeyRow {
    UINT vk;
    int key;          // Qt key without Shift
    const char* text;
    int shiftKey;     // Qt key with Shift (US layout)
    const char* shiftText;
};

// VkFromQt, CharFor and PlatformKeyForVk all read this table, so a changed row affects real input
// and test input alike. Letters and function keys are missing because they are computed.
const KeyRow kKeys[] = {
    {VK_BACK, Qt::Key_Backspace, "\b", Qt::Key_Backspace, "\b"},
    {VK_TAB, Qt::Key_Tab, "\t", Qt::Key_Backtab, "\t"},
    {VK_RETURN, Qt::Key_Return, "\r", Qt::Key_Return, "\r"},
    {VK_SHIFT, Qt::Key_Shift, "", Qt::Key_Shift, ""},
    {VK_CONTROL, Qt::Key_Control, "", Qt::Key_Control, ""},
    {VK_MENU, Qt::Key_Alt, "", Qt::Key_Alt, ""},
    {VK_PAUSE, Qt::Key_Pause, "", Qt::Key_Pause, ""},
    {VK_CAPITAL, Qt::Key_CapsLock, "", Qt::Key_CapsLock, ""},
    {VK_ESCAPE, Qt::Key_Escape, "\x1b", Qt::Key_Escape, "\x1b"},
    {VK_SPACE, Qt::Key_Space, " ", Qt::Key_Space, " "},
    {VK_PRIOR, Qt::Key_PageUp, "", Qt::Key_PageUp, ""},
    {VK_NEXT, Qt::Key_PageDown, "", Qt::Key_PageDown, ""},
    {VK_END, Qt::Key_End, "", Qt::Key_End, ""},
    {VK_HOME, Qt::Key_Home, "", Qt::Key_Home, ""},
    {VK_LEFT, Qt::Key_Left, "", Qt::Key_Left, ""},
    {VK_UP, Qt::Key_Up, "", Qt::Key_Up, ""},
    {VK_RIGHT, Qt::Key_Right, "", Qt::Key_Right, ""},
    {VK_DOWN, Qt::Key_Down, "", Qt::Key_Down, ""},
    {VK_SNAPSHOT, Qt::Key_Print, "", Qt::Key_Print, ""},
    {VK_INSERT, Qt::Key_Insert, "", Qt::Key_Insert, ""},
    {VK_DELETE, Qt::Key_Delete, "\x7f", Qt::Key_Delete, "\x7f"},
    {VK_HELP, Qt::Key_Help, "", Qt::Key_Help, ""},
    {VK_CLEAR, Qt::Key_Clear, "", Qt::Key_Clear, ""},
    {VK_LWIN, Qt::Key_Meta, "", Qt::Key_Meta, ""},
    {VK_APPS, Qt::Key_Menu, "", Qt::Key_Menu, ""},
    {VK_NUMLOCK, Qt::Key_NumLock, "", Qt::Key_NumLock, ""},
    {VK_SCROLL, Qt::Key_ScrollLock, "", Qt::Key_ScrollLock, ""},
    {'0', Qt::Key_0, "0", Qt::Key_ParenRight, ")"},
    {'1', Qt::Key_1, "1", Qt::Key_Exclam, "!"},
    {'2', Qt::Key_2, "2", Qt::Key_At, "@"},
    {'3', Qt::Key_3, "3", Qt::Key_NumberSign, "#"},
    {'4', Qt::Key_4, "4", Qt::Key_Dollar, "$"},
    {'5', Qt::Key_5, "5", Qt::Key_Percent, "%"},
    {'6', Qt::Key_6, "6", Qt::Key_AsciiCircum, "^"},
    {'7', Qt::Key_7, "7", Qt::Key_Ampersand, "&"},
    {'8', Qt::Key_8, "8", Qt::Key_Asterisk, "*"},
    {'9', Qt::Key_9, "9", Qt::Key_ParenLeft, "("},
    {VK_OEM_1, Qt::Key_Semicolon, ";", Qt::Key_Colon, ":"},
    {VK_OEM_PLUS, Qt::Key_Equal, "=", Qt::Key_Plus, "+"},
    {VK_OEM_COMMA, Qt::Key_Comma, ",", Qt::Key_Less, "<"},
    {VK_OEM_MINUS, Qt::Key_Minus, "-", Qt::Key_Underscore, "_"},
    {VK_OEM_PERIOD, Qt::Key_Period, ".", Qt::Key_Greater, ">"},
    {VK_OEM_2, Qt::Key_Slash, "/", Qt::Key_Question, "?"},
    {VK_OEM_3, Qt::Key_QuoteLeft, "`", Qt::Key_AsciiTilde, "~"},
    {VK_OEM_4, Qt::Key_BracketLeft, "[", Qt::Key_BraceLeft, "{"},
    {VK_OEM_5, Qt::Key_Backslash, "\\", Qt::Key_Bar, "|"},
    {VK_OEM_6, Qt::Key_BracketRight, "]", Qt::Key_BraceRight, "}"},
    {VK_OEM_7, Qt::Key_Apostrophe, "'", Qt::Key_QuoteDbl, "\""},
};

// Qt reports the keypad's keys with the same codes as the main ones and a modifier: Key_5 gives
// VK_NUMPAD0 + 5. Zero sends the caller on to the general rules, as for Home on a keypad used for
// navigation.
UINT KeypadVk(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter: return VK_RETURN;
    default: return 0;
    }
}

// 0: a key that makes no key message at all.
UINT VkFromQt(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    // The keypad has to come first: its asterisk would otherwise match the shifted column of the
    // '8' row and arrive as the key 8.
    if (mods & Qt::KeypadModifier)
        if (UINT vk = KeypadVk(key))
            return vk;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + static_cast<UINT>(key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_AltGr: return VK_RMENU;
    case Qt::Key_Super_L: return VK_LWIN;
    case Qt::Key_Super_R: return VK_RWIN;
    default: break;
    }
    // Either column may match, so Key_1 and Key_Exclam both give '1' and a press and its release
    // agree even if Shift changes in between.
    for (const KeyRow& r : kKeys)
        if (r.key == key || r.shiftKey == key)
            return r.vk;
    return text.isEmpty() ? 0 : VK_NONAME;
}

// The character a key press types, by the rules of Windows' TranslateMessage
// for a Latin-1 program; -1 for none.
int CharFor(UINT vk, bool shift, bool control, bool alt, const QString& text)
{
    // Ctrl and Alt together pass this test, because AltGr arrives like that on many layouts and
    // does type characters.
    if (alt && !control)
        return -1;   // an Alt combination: a system character, not ours
    switch (vk) {
    // These keys are decided by their code before the text is looked at, since control characters
    // in the text are rejected further down.
    case VK_BACK: return control ? 0x7F : 8;
    case VK_TAB: return control ? -1 : 9;
    case VK_RETURN: return control ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return 32;
    default: break;
    }
    // Ctrl with a letter gives its place in the alphabet: Ctrl+C is 'C' - 'A' + 1 = 3. A few
    // punctuation keys give the codes from 27 to 31, and all others type nothing.
    if (control && !alt) {
        if (vk >= 'A' && vk <= 'Z')
            return static_cast<int>(vk - 'A' + 1);
        switch (vk) {
        case VK_OEM_4: return 27;
        case VK_OEM_5: return 28;
        case VK_OEM_6: return 29;
        case '6': return shift ? 30 : -1;
        case VK_OEM_MINUS: return shift ? 31 : -1;
        default: return -1;
        }
    }
    if (!text.isEmpty()) {
        const char16_t c = text.at(0).unicode();
        // Only the first UTF-16 unit counts, and it has to fit Latin-1: U+00E9 passes as 0xE9,
        // while the euro sign U+20AC gives -1.
        if (c >= 0x20 && c <= 0xFF && c != 0x7F)
            return c;
        return -1;
    }
    // Synthetic events without text: the US layout.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<int>(shift ? vk : vk + 32);
    for (const KeyRow& r : kKeys)
        if (r.vk == vk && (vk >= '0' && vk <= '9' ? true : vk >= VK_OEM_1))
            return static_cast<unsigned char>((shift ? r.shiftText : r.text)[0]);
    return -1;
}

void TrackModifiers(Qt::KeyboardModifiers mods)
{
    g_shift = mods & Qt::ShiftModifier;
    g_control = mods & Qt::ControlModifier;
    g_alt = mods & Qt::AltModifier;
}

UINT MkFlags(Qt::MouseButtons buttons)
{
    // Shift and Ctrl come from the tracked state, so TrackModifiers has to run for the same event
    // before this is called.
    UINT mk = 0;
    if (buttons & Qt::LeftButton)
        mk |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        mk |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        mk |= MK_MBUTTON;
    if (g_shift)
        mk |= MK_SHIFT;
    if (g_control)
        mk |= MK_CONTROL;
    return mk;
}

// Dispatch with the native-default watch for factory-made widgets: true when
// the message reached DefWindowProc of such a window.
bool DispatchWatched(MSG& msg, bool* swallowed = nullptr)
{
    const HWND h = static_cast<HWND>(msg.hwnd);
    State* s = Find(h);
    if (!s) {
        if (swallowed)
            *swallowed = true;
        return false;
    }
    // Noted before anything runs, because the window and its state may be gone afterwards. It also
    // keeps the push and the pop below in step.
    const bool native = s->native;
    // A message taken by PreTranslate never reaches the window. HandleKey needs to know this so
    // that it doesn't send the character of a key already used up.
    if (PreTranslate(msg)) {
        if (swallowed)
            *swallowed = true;
        return false;
    }
    if (swallowed)
        *swallowed = false;
    if (native)
        g_native.push_back(NativeDefault{h, false});
    Send(h, msg.message, msg.wParam, msg.lParam);
    bool reached = false;
    if (native) {
        // Nested dispatches have removed their own entries by now, so the last entry is the one
        // pushed above.
        reached = g_native.back().reached;
        g_native.pop_back();
    }
    return reached;
}

// The window of ours under a screen point within the top-level window of w.
HWND HitTest(QWidget* w, POINT screen)
{
    QWidget* top = w->window();
    const HWND topHwnd = WndQtHandle(top);
    // When the top-level widget isn't one of ours, the widget that got the event decides.
    if (!topHwnd)
        return WndQtHandle(w);
    if (State* ts = Find(topHwnd); ts && ts->frame && ts->widget)
        top = ts->widget;   // the client area below the menu strip
    const POINT local = ScreenToClientPt(topHwnd, screen);
    // A point outside the window has no target, and HandleMouse then drops the event.
    if (!top->rect().contains(local.x, local.y))
        return nullptr;
    // childAt finds the innermost visible child; null means that the point lies on the window's
    // own area.
    QWidget* under = top->childAt(local.x, local.y);
    return WndQtHandle(under ? under : top);
}

bool HandleMouse(HWND h, QWidget* w, QMouseEvent* me)
{
    if (me->type() == QEvent::MouseButtonDblClick)
        return !Find(h)->native;   // our own detection makes double clicks
    const QPointF lp = me->position();
    // The position is rounded down, not towards zero: while the mouse is captured, -0.5 left of
    // the window must be -1, where a plain cast would give 0 and place it inside.
    const POINT screen =
        ClientToScreenPt(h, POINT{static_cast<LONG>(std::floor(lp.x())), static_cast<LONG>(std::floor(lp.y()))});
    // Position, modifiers and buttons are stored before any message goes out, so handlers that ask
    // for them get the state of this event.
    g_cursorPos = screen;
    g_cursorWidget = w;
    TrackModifiers(me->modifiers());
    g_lbutton = me->buttons() & Qt::LeftButton;
    g_rbutton = me->buttons() & Qt::RightButton;
    g_mbutton = me->buttons() & Qt::MiddleButton;

    DrainPosted();   // what was posted before this input comes first
    // The posted messages may have destroyed the window. True then keeps Qt from handing the event
    // to its widget.
    if (!Find(h))
        return true;
    const bool captured = Live(g_capture) != nullptr;
    // The holder of the capture gets the event wherever the pointer is, even if the window is
    // disabled. Otherwise the hit test picks the target, which can differ from the widget Qt
    // chose.
    const HWND target = captured ? g_capture : HitTest(w, screen);
    if (!target || (!captured && !EffectivelyEnabled(target)))
        return true;
    const POINT cp = ScreenToClientPt(target, screen);

    UINT msg = 0;
    const bool press = me->type() == QEvent::MouseButtonPress;
    if (me->type() == QEvent::MouseMove) {
        msg = WM_MOUSEMOVE;
    } else {
        const bool up = me->type() == QEvent::MouseButtonRelease;
        switch (me->button()) {
        case Qt::LeftButton: msg = up ? WM_LBUTTONUP : WM_LBUTTONDOWN; break;
        case Qt::RightButton: msg = up ? WM_RBUTTONUP : WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: msg = up ? WM_MBUTTONUP : WM_MBUTTONDOWN; break;
        default: return true;
        }
    }
    if (press) {
        // Windows' rule: a second press of the same button on the same window,
        // soon enough and close enough, is a double click; a third is a press again.
        const unsigned long long t = me->timestamp();
        // The system value is the full width of the area, so half of it is allowed to each side: 4
        // gives 2 pixels either way. Screen coordinates are compared, so a window moving between
        // the presses makes no difference.
        const int half = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        const bool dbl = g_dbl.hwnd == target && g_dbl.button == msg && t >= g_dbl.time &&
                         t - g_dbl.time <= GetDoubleClickTime() && std::abs(screen.x - g_dbl.pt.x) <= half &&
                         std::abs(screen.y - g_dbl.pt.y) <= half;
        if (dbl) {
            // The record is cleared so that a third press finds nothing to pair with.
            g_dbl = DoubleClick{};
            // Each button's double-click message lies two above its down message: WM_LBUTTONDOWN
            // 0x201 becomes 0x203.
            msg += 2;   // WM_xBUTTONDBLCLK
        } else {
            g_dbl = DoubleClick{target, msg, t, screen};
        }
        const HWND top = TopLevelOf(target);
        // Activation is settled before the press is delivered, and the target can refuse it
        // through its answer to WM_MOUSEACTIVATE. The press goes on either way, unless the target
        // is gone.
        if (top && top != g_active) {
            const LRESULT r =
                Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
            if (r != MA_NOACTIVATE && r != 4 && Find(top))
                SetActive(top, true);
            if (!Find(target))
                return true;
        }
    }
    // The window under the pointer sets its cursor before it sees the move or press. While the
    // mouse is captured, the holder keeps control of the cursor and isn't asked.
    if (!captured && (msg == WM_MOUSEMOVE || press)) {
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
        if (!Find(target))
            return true;
    }
    MSG m{target, msg, MkFlags(me->buttons()), PlatformPackPoint(cp.x, cp.y), static_cast<DWORD>(me->timestamp())};
    const bool reached = DispatchWatched(m);
    // Qt may handle the event itself only if a factory-made widget's window let it through to the
    // default processing and is the window Qt meant. Any other event is eaten, or Qt would act on
    // the wrong widget.
    return !(reached && target == h);
}

bool HandleWheel(HWND h, QWheelEvent* we)
{
    const QPointF lp = we->position();
    const POINT screen =
        ClientToScreenPt(h, POINT{static_cast<LONG>(std::floor(lp.x())), static_cast<LONG>(std::floor(lp.y()))});
    g_cursorPos = screen;
    TrackModifiers(we->modifiers());
    // Qt and Windows both count 120 for one notch of a common wheel, so the value needs no
    // scaling. A purely horizontal turn has 0 here and is eaten below.
    const int delta = we->angleDelta().y();
    DrainPosted();
    if (!Find(h) || delta == 0)
        return true;
    const bool captured = Live(g_capture) != nullptr;
    const HWND target = captured ? g_capture : h;
    if (!captured && !EffectivelyEnabled(target))
        return true;
    // Unlike the button messages, the wheel carries screen coordinates. The turn sits in the high
    // word as a signed value: -120 is stored as 0xFF88.
    MSG m{target, WM_MOUSEWHEEL,
          MAKEWPARAM(static_cast<WORD>(MkFlags(we->buttons())), static_cast<WORD>(static_cast<short>(delta))),
          PlatformPackPoint(screen.x, screen.y), static_cast<DWORD>(we->timestamp())};
    const bool reached = DispatchWatched(m);
    return !(reached && target == h);
}

bool HandleKey(HWND h, QKeyEvent* ke)
{
    const bool press = ke->type() == QEvent::KeyPress;
    if (!press && ke->isAutoRepeat())
        return true;   // auto-repeat makes presses only, as on Windows
    const UINT vk = VkFromQt(ke->key(), ke->modifiers(), ke->text());
    TrackModifiers(ke->modifiers());
    // The modifier keys' own events carry the state before them on some backends.
    if (vk == VK_SHIFT)
        g_shift = press;
    if (vk == VK_CONTROL)
        g_control = press;
    if (vk == VK_MENU)
        g_alt = press;
    // Read before the table is updated, since the repeat bit below reports the state before this
    // event.
    const bool wasDown = vk ? g_keyDown[vk & 0xFF] : false;
    if (vk)
        g_keyDown[vk & 0xFF] = press;

    DrainPosted();
    if (!Find(h) || !vk)
        return true;
    if (!EffectivelyEnabled(h))
        return true;
    // Alt without Ctrl makes system keys, and so does F10. Alt itself is tested by its code
    // because g_alt is already false when its release gets here, and that release must still be
    // WM_SYSKEYUP.
    const bool sys = (g_alt && !g_control) || vk == VK_F10 || (vk == VK_MENU && !g_control);
    const UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The repeat count of 1 is in the low word and the scan code in bits 16 to 23: scan code 0x1E
    // gives 0x001E0001.
    LPARAM lp = 1 | (static_cast<LPARAM>(ke->nativeScanCode() & 0xFF) << 16);
    if (g_alt)
        lp |= KF_ALTDOWN_BIT;
    // This bit tells that the key was down before, which is true of each release and, among
    // presses, only of repeated ones.
    if (press ? (wasDown || ke->isAutoRepeat()) : true)
        lp |= KF_REPEAT_BIT;
    if (!press)
        lp |= KF_UP_BIT;
    const int ch = press ? CharFor(vk, g_shift, g_control, g_alt, ke->text()) : -1;

    MSG m{h, msg, vk, lp, static_cast<DWORD>(ke->timestamp())};
    bool swallowed = false;
    bool reached = DispatchWatched(m, &swallowed);
    if (swallowed || ch < 0 || !Find(h))
        return !reached || !Find(h);
    // TranslateMessage made the character before the key went to its window.
    MSG c{h, WM_CHAR, static_cast<WPARAM>(ch), lp, m.time};
    // The character's outcome replaces the key's. If a WM_CHAR handler holds a character back,
    // Qt's event is eaten and the native widget never inserts it, even though WM_KEYDOWN reached
    // the default processing.
    reached = DispatchWatched(c);
    return !reached || !Find(h);
}

void FocusFromQt(HWND h)
{
    // Qt gives the focus on a press before our filter sees it, also in a
    // window that takes no input now.
    if (g_settingQtFocus || !Find(h) || h == g_focus || !EffectivelyEnabled(h))
        return;
    g_focusFromQt = true;
    SetFocus(h);
    g_focusFromQt = false;
}

bool WindowEventOfFrame(QEvent::Type type)
{
    switch (type) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
    case QEvent::Resize:
    case QEvent::Move: return true;
    default: return false;
    }
}

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return false;
        // CWnd::CreateEx stores the handle in this property; a widget without either property
        // isn't ours and its events pass untouched.
        QVariant v = w->property("ostrel_hwnd");
        // The frame widget of a window with a menu strip: the window's own
        // events (close, activation, moves by the window system); its mouse
        // belongs to the strip.
        const bool frame = !v.isValid();
        if (frame)
            v = w->property("ostrel_frame_hwnd");
        if (!v.isValid())
            return false;
        const HWND h = reinterpret_cast<HWND>(v.value<qulonglong>());
        State* s = Find(h);
        if (!s)
            return false;
        if (frame && !WindowEventOfFrame(e->type()))
            return false;
        // Nothing may return between this and the decrement at the end, or the depth would stay
        // raised.
        ++g_filterDepth;
        bool eaten = false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: eaten = HandleMouse(h, w, static_cast<QMouseEvent*>(e)); break;
        case QEvent::Wheel: eaten = HandleWheel(h, static_cast<QWheelEvent*>(e)); break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: eaten = HandleKey(h, static_cast<QKeyEvent*>(e)); break;
        case QEvent::ShortcutOverride:
            // Keys go to our windows first; accelerators are the message filter's.
            e->accept();
            eaten = true;
            break;
        case QEvent::FocusIn: FocusFromQt(h); break;
        case QEvent::WindowActivate:
            if (!Live(g_active) && !IsChildStyle(*s))
                SetActive(h, false);
            break;
        case QEvent::WindowDeactivate:
            if (g_active == h) {
                QWidget* now = QApplication::activeWindow();
                // The active window is given up only if Qt's focus goes to no window or to one
                // that isn't ours.
                if (!now || !WndQtHandle(now))
                    SetActive(nullptr, false);
            }
            break;
        case QEvent::Close:
            // Qt would hide the widget if it accepted the event. The window decides for itself
            // through WM_SYSCOMMAND.
            e->ignore();
            Send(h, WM_SYSCOMMAND, 0xF060, 0);   // SC_CLOSE
            eaten = true;
            break;
        case QEvent::Resize:
        case QEvent::Move:
            // Changes that we are making ourselves are kept out by settingGeometry, as they would
            // otherwise come back as moves by the user.
            if (!s->settingGeometry && !IsChildStyle(*s) && w->isWindow()) {
                // The window system moved or sized the window.
                QRect g = w->geometry();
                // setTop moves the upper edge and keeps the bottom: with a strip of 20, a top of
                // 100 and a height of 220 become 120 and 200.
                g.setTop(g.top() + MenuStripHeight(*s));   // the client area, as for a window without one
                int dx = 0, top = 0, bottom = 0;
                FrameSize(*s, &dx, &top, &bottom);
                // The stored rectangle includes the frame, so the client area is grown by it. With
                // dx 4, top 23 and bottom 4, that client area runs from 97 to 324 vertically. The
                // bounds come from width and height because QRect's right and bottom lie one pixel
                // inside.
                const RECT r{g.left() - dx, g.top() - top, g.left() + g.width() + dx, g.top() + g.height() + bottom};
                // An event that only repeats the known rectangle must not start another
                // SetWindowPos.
                if (r.left != s->rect.left || r.top != s->rect.top || r.right != s->rect.right ||
                    r.bottom != s->rect.bottom)
                    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        default: break;
        }
        --g_filterDepth;
        return eaten;
    }
};

InputFilter& Filter()
{
    static InputFilter* filter = new InputFilter;   // lives as long as the widgets
    return *filter;
}

// LoadCursor puts a mark above the low 16 bits, and this removes it: 0x27F01 gives back 0x7F01,
// which is 32513.
std::uintptr_t CursorId(HCURSOR c) { return reinterpret_cast<std::uintptr_t>(c) & 0xFFFF; }

Qt::CursorShape ShapeOf(HCURSOR c)
{
    switch (CursorId(c)) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
    }
}

}   // namespace

void InstallInput(QWidget* widget)
{
    // Without tracking, Qt reports moves only while a button is held, and neither WM_MOUSEMOVE nor
    // the cursor would follow the pointer.
    widget->setMouseTracking(true);
    widget->installEventFilter(&Filter());
}

void NoteNativeDefault(HWND hwnd, UINT)
{
    // Only the innermost dispatch is marked, and only for its own window. Default processing of
    // some other window reached on the way says nothing about the watched message.
    if (!g_native.empty() && g_native.back().hwnd == hwnd)
        g_native.back().reached = true;
}

void ReleaseCaptureTo(HWND newHolder)
{
    const HWND old = g_capture;
    // Cleared before the message goes out, so a handler that calls GetCapture sees none and one
    // that calls ReleaseCapture again causes no second message. newHolder is only reported;
    // storing it is the caller's job.
    g_capture = nullptr;
    if (Live(old))
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(newHolder));
}

void InputWindowGone(HWND hwnd)
{
    if (g_capture == hwnd)
        ReleaseCaptureTo(nullptr);
    if (g_focus == hwnd) {
        // The focus is dropped first, so GetFocus is already null inside the WM_KILLFOCUS handler.
        // The active window and a pending double click are forgotten without a message.
        g_focus = nullptr;
        Send(hwnd, WM_KILLFOCUS, 0, 0);
    }
    if (g_active == hwnd)
        g_active = nullptr;
    if (g_dbl.hwnd == hwnd)
        g_dbl = DoubleClick{};
}

void InputWindowHidden(HWND hwnd)
{
    // The holder may be a child of the hidden window and is then just as invisible, so descendants
    // lose the capture too.
    if (g_capture && IsSelfOrDescendant(hwnd, g_capture))
        ReleaseCaptureTo(nullptr);
}

void InputActivateOwnerOf(HWND hwnd)
{
    State* s = Find(hwnd);
    // Only a top-level window with an owner hands its activation on.
    if (!s || IsChildStyle(*s) || !s->parent)
        return;
    const HWND owner = TopLevelOf(s->parent);
    State* o = Find(owner);
    // The owner must be able to take input now: shown, enabled and not on its way out. Otherwise
    // the activation stays as it is.
    if (!o || o->desktop || o->destroying || !o->shown || !EffectivelyEnabled(owner) || owner == hwnd)
        return;
    SetActive(owner, false);
}

void InputWindowDisabled(HWND hwnd)
{
    if (g_capture && IsSelfOrDescendant(hwnd, g_capture))
        ReleaseCaptureTo(nullptr);
}

void SetActive(HWND top, bool fromMouse)
{
    if (top && !Find(top))
        return;
    const HWND old = Live(g_active);
    if (top == old)
        return;
    // The new window is recorded before any message, so handlers on both sides already see it as
    // active.
    g_active = top;
    if (g_capture && old && TopLevelOf(g_capture) == old)
        ReleaseCaptureTo(nullptr);   // deactivation ends the capture
    // The window losing activation is told first, and its first handler may destroy it, hence the
    // second lookup.
    if (old) {
        Send(old, WM_NCACTIVATE, FALSE, 0);
        if (Find(old))
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
    }
    // A handler above may have activated yet another window. That nested call has then done its
    // own notifying, and this one must not announce a window that is no longer active.
    if (top && g_active == top && Find(top)) {
        Send(top, WM_NCACTIVATE, TRUE, 0);
        if (Find(top) && g_active == top)
            Send(top, WM_ACTIVATE, MAKEWPARAM(fromMouse ? WA_CLICKACTIVE : WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
        // Qt is asked only for a visible widget, and not when the change came from Qt in the first
        // place.
        if (State* s = Find(top); s && s->widget && s->widget->isVisible() && !g_focusFromQt)
            s->widget->activateWindow();
    }
}

HCURSOR ClassCursor(const State& s) { return s.cls.hCursor; }

}   // namespace wnd

using namespace wnd;

void WndQtLoseCapture(HWND newHolder) { ReleaseCaptureTo(newHolder); }

HWND SetCapture(HWND hwnd)
{
    const HWND old = Live(g_capture);
    if (!Find(hwnd) || hwnd == GetDesktopWindow())
        return old;
    if (hwnd == old)
        return old;   // the holder asking again: nothing happens
    // The new holder is stored before the old one hears of it, so the old window's handler sees
    // who has the capture now.
    g_capture = hwnd;
    if (old)
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    ReleaseCaptureTo(nullptr);
    return TRUE;
}

HWND GetCapture() { return Live(g_capture); }

HWND SetFocus(HWND hwnd)
{
    const HWND before = Live(g_focus);
    // Null is a valid argument and takes the focus away from every window; a dead handle or the
    // desktop changes nothing.
    if (hwnd && (!Find(hwnd) || hwnd == GetDesktopWindow()))
        return nullptr;
    if (hwnd == before)
        return before;
    if (hwnd) {
        const HWND top = TopLevelOf(hwnd);
        if (top != Live(g_active))
            SetActive(top, false);   // its default processing may move the focus already
        if (!Find(hwnd))
            return before;
    }
    // Read again because activating the window may have moved the focus. This one gets
    // WM_KILLFOCUS, while the return value stays the window that had the focus on entry.
    const HWND old = Live(g_focus);
    if (hwnd == old)
        return before;
    g_focus = hwnd;
    if (old)
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed hwnd. In that case neither
    // Qt nor hwnd is told.
    if (hwnd && g_focus == hwnd && Find(hwnd)) {
        if (State* s = Find(hwnd); s && s->widget) {
            g_settingQtFocus = true;
            s->widget->setFocus(Qt::OtherFocusReason);
            g_settingQtFocus = false;
        }
        Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return before;
}

HWND GetFocus() { return Live(g_focus); }
HWND GetActiveWindow() { return Live(g_active); }

HWND SetActiveWindow(HWND hwnd)
{
    const HWND old = Live(g_active);
    if (!Find(hwnd))
        return nullptr;
    // A child can't be active itself, so its top-level window is activated in its place.
    SetActive(TopLevelOf(hwnd), false);
    return old;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (!Find(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    // Only the predefined cursors exist here: the instance has to be null and the name an integer
    // ID. Anything else gives null.
    if (instance || !name || !IS_INTRESOURCE(name))
        return nullptr;
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32642: case 32643:
    case 32644: case 32645: case 32646: case 32648: case 32649: case 32650:
        // The mark above the low 16 bits is taken off again by CursorId.
        return reinterpret_cast<HCURSOR>(std::uintptr_t{0x20000} | id);
    default: return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR old = g_cursor;
    g_cursor = cursor;
    // The shape goes to the widget that last had a mouse event. Without one, the handle is only
    // remembered. A null cursor hides the pointer.
    if (g_cursorWidget) {
        if (cursor)
            g_cursorWidget->setCursor(ShapeOf(cursor));
        else
            g_cursorWidget->setCursor(Qt::BlankCursor);
    }
    return old;
}

HCURSOR GetCursor() { return g_cursor; }

BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    *pt = g_cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    g_cursorPos = POINT{x, y};
    return TRUE;
}

DWORD GetMessagePos() { return static_cast<DWORD>(PlatformPackPoint(g_cursorPos.x, g_cursorPos.y)); }

SHORT GetAsyncKeyState(int vk)
{
    bool down = false;
    switch (vk) {
    // Left and right variants share one flag, because the modifiers are tracked without their
    // side.
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = g_shift; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = g_control; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = g_alt; break;
    case VK_LBUTTON: down = g_lbutton; break;
    case VK_RBUTTON: down = g_rbutton; break;
    case VK_MBUTTON: down = g_mbutton; break;
    default: down = vk >= 0 && vk < 256 && g_keyDown[vk]; break;
    }
    // Only the top bit is ever reported, which makes the SHORT negative while the key is down.
    return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetKeyState(int vk) { return GetAsyncKeyState(vk); }

// ---------------------------------------------------------------- key rows for the test input

bool PlatformKeyForVk(UINT vk, bool shift, int* qtKey, QString* text)
{
    // Shift changes only the text, not the Qt key: 'A' without it gives 65 + 32 = 97, which is
    // "a".
    if (vk >= 'A' && vk <= 'Z') {
        *qtKey = Qt::Key_A + static_cast<int>(vk - 'A');
        *text = QString(QChar(static_cast<char16_t>(shift ? vk : vk + 32)));
        return true;
    }
    if (vk >= VK_F1 && vk <= VK_F24) {
        *qtKey = Qt::Key_F1 + static_cast<int>(vk - VK_F1);
        *text = QString();
        return true;
    }
    // This is the reverse of VkFromQt for the keys in the table. Codes outside it, such as the
    // keypad's digits, give false and leave both outputs unwritten.
    for (const KeyRow& r : kKeys) {
        if (r.vk == vk) {
            *qtKey = shift ? r.shiftKey : r.key;
            *text = QString::fromLatin1(shift ? r.shiftText : r.text);
            return true;
        }
    }
    return false;
}
