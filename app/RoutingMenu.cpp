/*
 * Draws a track's patch button, builds its popup menu and writes the choice back. A patch is one
 * flat number: negative for none, otherwise 0 to 159, with 40 channels to each of four ports.
 * CreateMenu reads the patches of all tracks to mark the channels in use and gives each channel
 * the id patch + 1; OnMenuCommand reverses that and writes through m_patch. The button listens to
 * the same parameter through m_part, so a change to it asks for a redraw.
 */
#include "app/RoutingMenu.h"

#include <algorithm>
#include <cstdio>

#include "app/OstrelHelmApp.h"
#include "app/TrackStrips.h"
#include "panes/LGraphPort.h"
#include "panes/LTextFont.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmRW.h"

namespace {

// Upper limit only: a shorter name ends at its first zero character.
constexpr int kPortNameLength = 16;
// Room for the check mark beside the widest text.
constexpr int kMenuTextMargin = 24;
// The console's colours: light text on the panel, the focus blue when selected.
constexpr COLORREF kMenuText = RGB(220, 224, 228);
constexpr COLORREF kMenuBack = RGB(36, 40, 44);
constexpr COLORREF kMenuSelText = RGB(255, 255, 255);
constexpr COLORREF kMenuSelBack = RGB(102, 139, 204);

void Colour(LPopupMenuItem* item)
{
    item->SetNormalColors(kMenuText, kMenuBack);
    item->SetSelectedColors(kMenuSelText, kMenuSelBack);
}

LPopupMenuItem* AddItem(LPopupMenu* menu, const std::string& text, UINT id, bool checked)
{
    auto* item = new LPopupMenuItem(menu, text.c_str());
    item->SetId(id);
    item->SetFlags(checked ? MF_CHECKED : 0);
    Colour(item);
    menu->AddItem(item);
    return item;
}

// A port's submenu as a plain text item: the platform's menus show a
// submenu's own title only from its text. '&' is doubled so that a port name
// shows as the unit gives it instead of marking a mnemonic.
class CRoutingPortItem : public LPopupMenuItemSubMenu {
public:
    using LPopupMenuItemSubMenu::LPopupMenuItemSubMenu;

    // Fills the submenu, then hangs it on the parent menu; with MF_POPUP the id argument carries
    // the submenu's handle. A title "A&B" is passed as "A&&B". Without a submenu or a parent menu
    // nothing is appended.
    void Append() override
    {
        LPopupMenu* sub = GetSubMenu();
        if (!sub || !GetMenu())
            return;
        sub->AppendItems();
        std::string text;
        for (const char* p = GetText().GetText(); *p; ++p) {
            text += *p;
            if (*p == '&')
                text += '&';
        }
        GetMenu()->AppendMenu(GetFlags() | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu()),
                              text.c_str());
    }
};

}  // namespace

// The track comes from the global CurBuildTrack, which must be set before the button is built.
// m_part has to stay declared before m_patch, which is given its address.
CPaneBtnTrkRouting::CPaneBtnTrkRouting(LDataStream& stream, LPane* parent, int block, LPCSTR menuName,
                                       LPCSTR labelFormat)
    : LPaneImgBtn(stream, parent, IMAGE_ID),
      LPopupMenuOwner(this),
      m_track(CurBuildTrack),
      m_block(block),
      m_menuName(menuName),
      m_labelFormat(labelFormat),
      m_part(*this),
      m_patch(static_cast<LPrmListener*>(&m_part))
{
    SetTransparent(true);
    m_patch.SetPrm(PrmKeyOf(GetPatchPrm(m_track)));
}

CPaneBtnTrkRouting::~CPaneBtnTrkRouting() = default;

// Input patch 46 gives 46 / 40 = 1, so 'B', and 46 % 40 + 1 = 7: "B: IN 7". Negative values must
// be caught first, as they have no port letter.
std::string CPaneBtnTrkRouting::LabelOf(int patch) const
{
    if (patch < 0)
        return "NONE";
    char text[32];
    std::snprintf(text, sizeof text, m_labelFormat, 'A' + patch / CHANNELS, patch % CHANNELS + 1);
    return text;
}

std::string CPaneBtnTrkRouting::PortTitle(int port)
{
    CCurPrmRW_Tx& rw = GetTxPrmRW();
    std::string name;
    for (int e = 0; e < kPortNameLength; ++e) {
        // Each character is a parameter of its own: the port goes in from bit 14 up and the
        // character index in the low bits.
        const int c = rw.GetValue(static_cast<PrmID>(PRMID_ST_PORT_NAME | (port << 14) | e));
        if (c == 0)
            break;
        name += static_cast<char>(c);
    }
    // An empty port name leaves just the letter and colon once the trailing space is trimmed.
    LVariString title((std::string(1, static_cast<char>('A' + port)) + ": " + name).c_str());
    title.TrimRight();
    return title.GetText();
}

void CPaneBtnTrkRouting::DrawLabel(LGraphPort* port, int patch)
{
    const CRect rect = GetLocalRect();
    const std::string label = LabelOf(patch);
    port->SetFont(&WinFontArial10);
    port->SetColors(RGB(255, 255, 255), CLR_NONE);
    // Centres the text: in a button from 0 to 60, a label 40 wide starts at 30 - 20 = 10.
    port->MoveTo((rect.left + rect.right) / 2 - WinFontArial10.GetTextWidth(label.c_str()) / 2, rect.top + 1);
    port->DrawText(label.c_str());
}

void CPaneBtnTrkRouting::Paint(LGraphPort* port)
{
    // The image goes first, since the label is drawn on top of it.
    LPaneImgBtn::Paint(port);
    DrawLabel(port, m_patch.GetValue());
}

int CPaneBtnTrkRouting::GetStateIndex()
{
    // The button keeps its pressed look for as long as its own menu is open, not just while the
    // mouse is down.
    return IsPressed() || LPopupMenuOwner::GetShownMenuOwner() == this ? 1 : 0;
}

void CPaneBtnTrkRouting::OnPressed()
{
    LPaneImgBtn::OnPressed();
    Popup(nullptr, 0);
}

LPopupMenu* CPaneBtnTrkRouting::CreateMenu(const BYTE*, INT_PTR)
{
    CCurPrmRW_Tx& rw = GetTxPrmRW();
    // Maps each patch to the index of the track using it, -1 for a free one. Values outside 0 to
    // 159 are skipped to stay inside the array.
    int usage[PATCHES];
    std::fill(std::begin(usage), std::end(usage), -1);
    for (int i = 0; i < trkstrip::TRACKS; ++i) {
        const int v = rw.GetValue(GetPatchPrm(i));
        if (v >= 0 && v < PATCHES)
            usage[v] = i;   // a later track wins
    }
    const int cur = m_patch.GetValue();
    // The test is needed because -1 / 40 is 0 in C++, which would tick port A when nothing is
    // patched.
    const int curBlock = cur >= 0 ? cur / CHANNELS : -1;

    auto* menu = new LPopupMenu;
    AddItem(menu, "NONE", ID_NONE, cur < 0);
    for (int j = 0; j < PORTS; ++j) {
        auto* sub = new LPopupMenu;
        for (int k = 1; k <= CHANNELS; ++k) {
            // The flat patch of channel k on port j: j = 1, k = 7 gives 46, whose menu id is 47.
            const int n = CHANNELS * j + k - 1;
            char text[64];
            if (usage[n] >= 0)
                std::snprintf(text, sizeof text, "%s %2d  (Track %d)", m_menuName, k, usage[n] + 1);
            else
                std::snprintf(text, sizeof text, "%s %2d", m_menuName, k);
            AddItem(sub, text, static_cast<UINT>(n + 1), n == cur);
        }
        auto* item = new CRoutingPortItem(menu, PortTitle(j).c_str());
        item->SetSubMenu(sub);
        item->SetFlags(j == curBlock ? MF_CHECKED : 0);
        Colour(item);
        menu->AddItem(item);
    }
    // Only the top menu is filled here; a port's submenu is filled in CRoutingPortItem::Append.
    menu->AppendItems();
    return menu;
}

// Under the lock nothing is written and the result is false. An id outside the known range also
// writes nothing, but still returns true.
bool CPaneBtnTrkRouting::OnMenuCommand(UINT id, LPopupMenu*)
{
    if (GetHelmLockManager().IsLocked(true))
        return false;
    if (id == ID_NONE)
        m_patch.SetValue(-1);
    else if (id >= 1 && id <= static_cast<UINT>(PATCHES))
        m_patch.SetValue(static_cast<int>(id) - 1);
    return true;
}

void CPaneBtnTrkRouting::OnMeasureItem(LPopupMenuItem* item, LPMEASUREITEMSTRUCT measureItem)
{
    LPopupMenuOwner::OnMeasureItem(item, measureItem);
    const UINT wide = static_cast<UINT>(g_fontBmp9P.GetTextWidth(item->GetText()) + kMenuTextMargin);
    // Widens but never narrows: a text of 100 pixels asks for at least 124, and a larger width
    // from the base class stands.
    measureItem->itemWidth = std::max(measureItem->itemWidth, wide);
}
