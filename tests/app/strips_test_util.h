// The track strips of a started main window: its panes by column, and input
// through the platform's input layer at their places.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainPanes.h"
#include "app/RoutingMenu.h"
#include "app/StripValueCtrls.h"
#include "app/TrackButtons.h"
#include "app/TrackStrips.h"
#include "panes/LPaneRoot.h"
#include "platform/winmenu.h"
#include "platform/wndtest.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmRW.h"

namespace stripstest {

// The index-th child of a pane (null when it has fewer).
inline LPane* Child(const LPane* pane, int index)
{
    LPane* child = pane ? pane->GetFirstChild() : nullptr;
    for (int i = 0; child && i < index; ++i)
        child = child->GetNextSibling();
    return child;
}

inline int ChildCount(const LPane* pane)
{
    int n = 0;
    for (LPane* child = pane ? pane->GetFirstChild() : nullptr; child; child = child->GetNextSibling())
        ++n;
    return n;
}

// The strip panes of a root.
struct StripPanes {
    explicit StripPanes(LPaneRoot* root) : root(root)
    {
        view = dynamic_cast<CPaneTrkStripView*>(root->FindPaneById(trkstrip::VIEW_ID));
        frame = view ? dynamic_cast<CPaneTrkStripFrm*>(view->GetContent()) : nullptr;
        header = dynamic_cast<CPaneTrkStripHeader*>(Child(frame, 0));
        meter = dynamic_cast<CPaneTrkStripMeter*>(Child(frame, 1));
        preamp = frame ? frame->GetPreamp() : nullptr;
        params = frame ? frame->GetParams() : nullptr;
        if (LPane* sw = root->FindPaneById(trkstrip::PREAMP_SWITCH_ID))
            side = dynamic_cast<CPaneTrkStripSide*>(sw->GetParent());
    }
    bool Complete() const { return view && frame && header && meter && preamp && params && side; }

    // Column t of the params section: the image holding its controls.
    LPane* ParamsColumn(int t) const { return Child(params, t); }
    LPane* Virtual(int t) const { return Child(ParamsColumn(t), 0); }
    LPane* Rec(int t) const { return Child(ParamsColumn(t), 1); }
    CPaneBtnTrkPlay* Play(int t) const { return dynamic_cast<CPaneBtnTrkPlay*>(Child(ParamsColumn(t), 2)); }
    CPaneBtnTrkSolo* Solo(int t) const { return dynamic_cast<CPaneBtnTrkSolo*>(Child(ParamsColumn(t), 3)); }
    // 0 left, 1 centre, 2 right.
    CPaneBtnTrkMonPan* Pan(int t, int which) const
    {
        return dynamic_cast<CPaneBtnTrkMonPan*>(Child(Child(ParamsColumn(t), 4), which));
    }
    CPaneBtnTrkRouting* Output(int t) const { return dynamic_cast<CPaneBtnTrkRouting*>(Child(ParamsColumn(t), 5)); }
    CPaneTrackName* Name(int t) const { return dynamic_cast<CPaneTrackName*>(Child(ParamsColumn(t), 6)); }
    CPaneBtnTrkRouting* Input(int t) const { return dynamic_cast<CPaneBtnTrkRouting*>(Child(header, t)); }
    CPaneTrkStripPreampBox* Box(int t) const { return dynamic_cast<CPaneTrkStripPreampBox*>(Child(preamp, t)); }
    // Phantom, pad, dial, value box.
    LPane* BoxControl(int t, int which) const { return Child(Box(t), which); }
    LPane* SizeParams() const { return root->FindPaneById(trkstrip::SIZE_PARAMS_ID); }
    // Set all virtual, record, play; solo clear.
    LPane* SideButton(int which) const { return Child(SizeParams(), which); }
    LPane* ZoomIn() const { return Child(side, 0); }
    LPane* ZoomOut() const { return Child(side, 1); }

    LPaneRoot* root;
    CPaneTrkStripView* view = nullptr;
    CPaneTrkStripFrm* frame = nullptr;
    CPaneTrkStripHeader* header = nullptr;
    CPaneTrkStripMeter* meter = nullptr;
    CPaneTrkStripPreamp* preamp = nullptr;
    CPaneTrkStripParams* params = nullptr;
    CPaneTrkStripSide* side = nullptr;
};

// A press and release at a root point.
inline void ClickAt(HWND hwnd, CPoint at)
{
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x, at.y);
}

inline void Click(LPaneRoot* root, const LPane* pane)
{
    ClickAt(root->GetSafeHwnd(), pane->GetRootRect().CenterPoint());
}

// A menu runner that notes every menu shown (items, submenus, checks) and
// answers with a chosen id.
class MenuRecorder : public PlatformMenuRunner {
public:
    struct Item {
        std::string text;
        UINT id = 0;
        bool checked = false;
        std::vector<Item> sub;
    };

    MenuRecorder() { m_previous = PlatformSetMenuRunner(this); }
    ~MenuRecorder() override { PlatformSetMenuRunner(m_previous); }

    UINT Run(const PlatformMenuSession& session) override
    {
        ++shown;
        items = Read(session, session.Menu());
        return choose;
    }

    static std::vector<Item> Read(const PlatformMenuSession& session, HMENU menu)
    {
        std::vector<Item> out;
        for (int i = 0; i < session.ItemCount(menu); ++i) {
            PlatformMenuSession::Item raw;
            session.GetItem(menu, i, &raw);
            Item item;
            // Owner-drawn: the text is the item object's own; else the text appended.
            if (auto* object = reinterpret_cast<LPopupMenuItem*>(raw.itemData))
                item.text = object->GetText().GetText();
            else
                item.text = raw.text;
            item.id = raw.id;
            item.checked = (raw.flags & MF_CHECKED) != 0;
            if (raw.submenu)
                item.sub = Read(session, raw.submenu);
            out.push_back(item);
        }
        return out;
    }

    UINT choose = 0;
    int shown = 0;
    std::vector<Item> items;

private:
    PlatformMenuRunner* m_previous = nullptr;
};

}  // namespace stripstest
