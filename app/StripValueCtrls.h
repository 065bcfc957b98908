// What a strip column binds to: value controls that turn CurBuildTrack into
// parameters (a switch of the column's track; a preamp setting of whichever
// input feeds the track, following its patch), the preamp box that goes
// away while the track has no input, the gain dial and box, and the name box
// with its in-place editor. UI thread only.
#pragma once

#include "app/CommonWidgets.h"
#include "app/TrackStrips.h"
#include "panes/LMouseHandler.h"
#include "panes/LPopupEditCtrl.h"
#include "recorder/PrmBindings.h"

namespace trkstrip {
constexpr PrmID PRM_GAIN = 0x08E00000;
constexpr PrmID PRM_PAD = 0x08F00000;
constexpr PrmID PRM_PHANTOM = 0x09000000;
constexpr int NAME_LENGTH = 6;

inline PrmID TrackPrm(int block, int track) { return static_cast<PrmID>((block + track) << 14); }
inline PrmID InPatchPrm(int track) { return TrackPrm(0x5040, track); }
inline PrmID OutPatchPrm(int track) { return TrackPrm(0x5080, track); }
inline PrmID NamePrm(int track) { return TrackPrm(0x5000, track); }
inline PrmID SoloPrm(int track) { return TrackPrm(0x50C0, track); }
inline PrmID PanPrm(int track) { return TrackPrm(0x5100, track); }
// The offset of an input's preamp parameters from their base.
inline LONG InputOffset(int input) { return ((input / 40) << 14) | (input % 40); }
}  // namespace trkstrip

// A parameter of the column's track: the script's base plus the track.
class CValueCtrlPrm_Track : public CValueCtrlPrm {
public:
    explicit CValueCtrlPrm_Track(LDataStream& stream);
    static LValueCtrl* Create(LDataStream& stream) { return new (std::nothrow) CValueCtrlPrm_Track(stream); }
};

// A preamp parameter of the input patched to the column's track; names no
// parameter (reads 0) while the track has none.
class CValueCtrl_Preamp : public CValueCtrlPrm {
public:
    explicit CValueCtrl_Preamp(LDataStream& stream);
    static LValueCtrl* Create(LDataStream& stream) { return new (std::nothrow) CValueCtrl_Preamp(stream); }

    // The offset follows the input now patched.
    void UpdateOfst();

    int GetInput() { return m_patch.GetValue(); }
    const LPrmOfst& GetOfst() const { return m_ofst; }

protected:
    void OnPrmChildChanged(LPrmListener* child) override;

    LPrmOfst m_ofst;
    CPrmListener m_patch;
};

// The gain as the box shows it: 20 less while the input's pad is on.
class CValueCtrl_PreampGain : public CValueCtrl_Preamp {
public:
    explicit CValueCtrl_PreampGain(LDataStream& stream);
    static LValueCtrl* Create(LDataStream& stream) { return new (std::nothrow) CValueCtrl_PreampGain(stream); }

    void BindPad();
    int GetPosition(int index) override;

    PrmID GetPadPrmID() const { return m_pad.GetPrmID(); }

protected:
    void OnPrmChildChanged(LPrmListener* child) override;

private:
    CPrmListener m_pad;
};

// The background of a column's preamp controls; shown only while the track
// has an input.
class CPaneTrkStripPreampBox : public LPaneImage {
public:
    static constexpr LONG IMAGE_ID = 139;

    CPaneTrkStripPreampBox(LDataStream& stream, LPane* parent);
    void OnCreated(LDataStream& stream) override;
    void OnHide() override;
    void UpdateShown();

private:
    class PatchListener : public CPrmListener {
    public:
        explicit PatchListener(CPaneTrkStripPreampBox& box) : m_box(box) {}
        void OnPrmChanged() override { m_box.UpdateShown(); }

    private:
        CPaneTrkStripPreampBox& m_box;
    };
    PatchListener m_patch;
};

class CPaneDialPaGain : public CPaneDialL {
public:
    CPaneDialPaGain(LDataStream& stream, LPane* parent);
    void OnValueChanged(int position) override;
};

// -10 - position, with a sign when positive.
class CPaGainFormatter : public LValueFormatter {
public:
    void Format(int position, char* buffer, int size) override;
};

class CPaneValueBoxPaGain : public CPaneValueBox {
public:
    CPaneValueBoxPaGain(LDataStream& stream, LPane* parent);

private:
    CPaGainFormatter m_format;
};

class CPopupEditStyleTrkName : public LPopupEditStyle {
public:
    CPopupEditStyleTrkName();
    static CPopupEditStyleTrkName& Instance();
};

// A column's name; a double click edits it in place.
class CPaneTrackName : public LPane, public LMouseHandler, public LPopupEditOwner {
public:
    CPaneTrackName(LDataStream& stream, LPane* parent);
    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;
    bool OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnPopupEditCommit(LPopupEditCtrl* editor) override;

    // Checks the text, then writes it padded; false when it was refused.
    bool CommitName(LPCSTR text);

    int GetTrack() const { return m_track; }
    LPCSTR GetName() const { return m_name.GetName(); }

private:
    int m_track;
    CPrmListenerTrkName m_name;
    CTrkStripFocusListener m_focus;
};
