// The patch buttons of a column: the input in the header, the output in the
// params section. Each shows its patch ("B: IN 7", "NONE") and opens a menu
// of the four network ports' channels, marking which track uses each; the
// choice is written through the patch rules, which take it from any other
// track. UI thread only.
#pragma once

#include <string>

#include "panes/LPaneStd.h"
#include "panes/LPopupMenu.h"
#include "recorder/PrmBindings.h"

class CPaneBtnTrkRouting : public LPaneImgBtn, public LPopupMenuOwner {
public:
    static constexpr LONG IMAGE_ID = 143;
    static constexpr int PATCHES = 160;
    static constexpr int CHANNELS = 40;
    static constexpr int PORTS = 4;
    // The menu's "NONE" item.
    static constexpr UINT ID_NONE = static_cast<UINT>(-1);

    ~CPaneBtnTrkRouting() override;

    virtual void DrawLabel(LGraphPort* port, int patch);

    void OnPressed() override;
    int GetStateIndex() override;
    void Paint(LGraphPort* port) override;
    LPopupMenu* CreateMenu(const BYTE* script, INT_PTR argument) override;
    bool OnMenuCommand(UINT id, LPopupMenu* menu) override;
    void OnMeasureItem(LPopupMenuItem* item, LPMEASUREITEMSTRUCT measureItem) override;

    // The label of a patch value: the format with port letter and channel, or "NONE".
    std::string LabelOf(int patch) const;
    // The title of port j's submenu: letter, colon, the unit's port name, trimmed.
    static std::string PortTitle(int port);

    int GetTrack() const { return m_track; }
    int GetPatch() { return m_patch.GetValue(); }
    PrmID GetPatchPrm(int track) const { return static_cast<PrmID>((m_block + track) << 14); }

protected:
    CPaneBtnTrkRouting(LDataStream& stream, LPane* parent, int block, LPCSTR menuName, LPCSTR labelFormat);

private:
    class Part : public LPrmListener {
    public:
        explicit Part(CPaneBtnTrkRouting& button) : m_button(button) {}
        void OnPrmChanged() override { m_button.RedrawLater(); }

    private:
        CPaneBtnTrkRouting& m_button;
    };

    int m_track;
    int m_block;
    LPCSTR m_menuName;
    LPCSTR m_labelFormat;
    Part m_part;
    CPrmListener m_patch;
};

class CPaneBtnTrkRoutingIn : public CPaneBtnTrkRouting {
public:
    CPaneBtnTrkRoutingIn(LDataStream& stream, LPane* parent)
        : CPaneBtnTrkRouting(stream, parent, 0x5040, "Input", "%c: IN %d")
    {
    }
};

class CPaneBtnTrkRoutingOut : public CPaneBtnTrkRouting {
public:
    CPaneBtnTrkRoutingOut(LDataStream& stream, LPane* parent)
        : CPaneBtnTrkRouting(stream, parent, 0x5080, "Output", "%c: OUT %d")
    {
    }
};
