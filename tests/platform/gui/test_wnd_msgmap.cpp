// Message maps: handler decoding, derived maps before base maps, default
// processing, and entry kinds added from outside (as commands and
// notifications will be).
#include "tests/platform/gui/wnd_test_util.h"

using namespace wndtest;

namespace {

// Creates real windows and checks which message map entry answers each message, with which decoded
// parameters and what result. CDerivedWnd's map is searched before CBaseWnd's, and CWnd's default
// processing comes last. Handlers that record append a line to a Seen owned by the test, so its
// pointer must be set before the window is created or subclassed. The second test hands a live
// window from one object to another and then releases it.
class MessageMaps : public WndTest {};

// An entry kind the window layer does not know: a command with an id.
template <class T, class Sig, auto F>
BOOL TestCommand(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*afx_detail::Fn<T, Sig, F>)();
    // The handler returns void, so the adapter fills in the result itself; TRUE is what marks the
    // message as handled.
    c.result = 0;
    return TRUE;
}
// The id stands twice because an entry holds a first and a last id, here a range of one. ThisClass
// must name the map's class, so the macro works only inside a message map.
#define ON_TEST_COMMAND(id, memberFxn) \
    {WM_COMMAND, 0, (id), (id), &TestCommand<ThisClass, void (ThisClass::*)(), &ThisClass::memberFxn>},

// The handler gets the address of c.result, so what it writes there becomes the sender's answer.
// The adapter sets no result of its own.
template <class T, class Sig, auto F>
BOOL TestNotify(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*afx_detail::Fn<T, Sig, F>)(static_cast<NMHDR*>(c.pExtra), &c.result);
    return TRUE;
}
#define ON_TEST_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, (code), (id), (id), &TestNotify<ThisClass, void (ThisClass::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn>},

struct Seen {
    std::vector<std::string> calls;
    void Add(const std::string& s) { calls.push_back(s); }
};

class CBaseWnd : public CWnd {
public:
    // Not owned. The recording handlers use it without a null check, the first of them during
    // CreateEx.
    Seen* seen = nullptr;
    afx_msg void OnSize(UINT type, int cx, int cy) { seen->Add("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy)); }
    // Answers 1 so that it can be told from OnApp2, which is mapped to the same message and
    // answers 5 for 2 and 3.
    afx_msg LRESULT OnApp(WPARAM, LPARAM) { return 1; }
    afx_msg void OnMouseMove(UINT, CPoint) { seen->Add("base move"); }
    afx_msg void OnClose()
    {
        seen->Add("close");
        CWnd::OnClose();   // default processing: destroys the window
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_SIZE()
    ON_MESSAGE(WM_APP + 5, OnApp)
    ON_WM_MOUSEMOVE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        // The window needs a title, since lpszName is appended as a C string and must not be null.
        seen->Add(std::string("create ") + cs->lpszName);
        return CBaseWnd::OnCreate(cs);
    }
    afx_msg LRESULT OnApp2(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    afx_msg void OnMouseMove(UINT flags, CPoint p)
    {
        seen->Add("move " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    // The delta is signed: the high word 0xFF88 must arrive as -120, not as 65416.
    afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint pt)
    {
        seen->Add("wheel " + std::to_string(delta) + " " + std::to_string(pt.x) + "," + std::to_string(pt.y));
        return TRUE;
    }
    // The returned brush becomes the message's result. It is a stock object, so nobody has to
    // delete it.
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd* ctl, UINT kind)
    {
        seen->Add("ctlcolor " + std::to_string(kind) + (ctl == this ? " self" : " other"));
        return reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    }
    afx_msg void OnSave() { seen->Add("command"); }
    afx_msg void OnPicked(NMHDR* hdr, LRESULT* result)
    {
        seen->Add("notify " + std::to_string(hdr->idFrom));
        *result = 7;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_APP + 5, OnApp2)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_CTLCOLOR()
    ON_WM_KEYDOWN()   // CWnd's own handler: default processing
    ON_TEST_COMMAND(1001, OnSave)
    ON_TEST_NOTIFY(42, 7, OnPicked)
END_MESSAGE_MAP()

}   // namespace

TEST_F(MessageMaps, HandlersGetDecodedParametersAndDerivedEntriesComeFirst)
{
    Seen seen;
    auto* w = new CDerivedWnd;
    w->seen = &seen;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "maps", WS_POPUP, CRect(0, 0, 60, 40), nullptr, 0));
    // WM_CREATE comes before the first WM_SIZE. The size entry stands only in the base map, so
    // this also shows the search going on from the derived map.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"create maps", "size 0 60x40"}));
    seen.calls.clear();

    EXPECT_EQ(w->SendMessage(WM_APP + 5, 2, 3), 5);   // the derived entry, not the base's
    // Negative coordinates must keep their sign through packing and decoding. MK_SHIFT is 4, which
    // gives "move 4 -3,-4", and no "base move" may follow.
    w->SendMessage(WM_MOUSEMOVE, MK_SHIFT, PlatformPackPoint(-3, -4));
    w->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), PlatformPackPoint(-10, 20));
    EXPECT_EQ(w->SendMessage(WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(w->m_hWnd)),
              reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)));
    // The 1 says that the command was taken; it is not c.result, which TestCommand sets to 0.
    EXPECT_EQ(w->SendMessage(WM_COMMAND, MAKEWPARAM(1001, 0), 0), 1);
    EXPECT_EQ(w->SendMessage(WM_COMMAND, MAKEWPARAM(1002, 0), 0), 0);   // nobody's
    // The fields are window, id, code, so this is id 7 with code 42, the reverse of the macro's
    // argument order.
    NMHDR hdr{w->m_hWnd, 7, 42};
    EXPECT_EQ(w->SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&hdr)), 7);
    w->SendMessage(WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"move 4 -3,-4", "wheel -120 -10,20", "ctlcolor 1 self", "command",
                                                     "notify 7"}));
    EXPECT_TRUE(w->OnCmdMsg(1001, 0, nullptr, &hdr));   // asking only: not run
    EXPECT_EQ(seen.calls.size(), 5u);

    // The base's handler calls the default processing, which destroys the window.
    seen.calls.clear();
    // Copied first, because m_hWnd is null once the window is destroyed.
    const HWND h = *w;
    w->SendMessage(WM_CLOSE);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"close"}));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(w->m_hWnd, nullptr);
    // Destroying the window leaves the C++ object alive, so the test deletes it.
    delete w;
}

TEST_F(MessageMaps, ASubclassingObjectTakesTheWindowsMessagesOver)
{
    Seen seen;
    RecWnd maker;
    ASSERT_TRUE(maker.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP));
    const HWND h = maker;
    CBaseWnd taker;
    taker.seen = &seen;
    ASSERT_TRUE(taker.SubclassWindow(h));
    EXPECT_EQ(maker.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(h), &taker);
    // Creating the window filled the log. From here an entry would mean that maker still receives
    // messages.
    Log().clear();
    ::SendMessage(h, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"base move"}));
    EXPECT_TRUE(Log().empty());
    // The window outlives its object: WM_APP + 5 now gives 0 instead of OnApp's 1, and the test
    // must destroy the window by its handle.
    EXPECT_EQ(taker.UnsubclassWindow(), h);
    EXPECT_EQ(::SendMessage(h, WM_APP + 5, 0, 0), 0);   // nobody's map now: default processing
    EXPECT_TRUE(IsWindow(h));
    ::DestroyWindow(h);
}
