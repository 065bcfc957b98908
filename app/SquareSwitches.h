// The small square switches of the track strips and the meter bridge: one
// two-state image button per colour, four frames, drawn over their parent,
// toggling on the press. The clip-clear button shows whether any track meter
// holds a clip and asks the meter thread to clear the holds. UI thread only.
#pragma once

#include "foundation/LPrmListener.h"
#include "panes/LPaneStd.h"

// A square switch: four frames (off, off pressed, on, on pressed),
// transparent, toggles on the press. Its value comes from a bound value
// control (or an override of the position).
class CPaneBtnSqr : public LPaneImgBtn2sV {
public:
    CPaneBtnSqr(LDataStream& stream, LPane* parent, LONG imageId);
};

// A square switch of one image.
template <LONG ImageId>
class CPaneBtnSqrImg : public CPaneBtnSqr {
public:
    static constexpr LONG IMAGE_ID = ImageId;
    CPaneBtnSqrImg(LDataStream& stream, LPane* parent) : CPaneBtnSqr(stream, parent, ImageId) {}
};

// Record switch of a column.
class CPaneBtnSqrLR : public CPaneBtnSqrImg<153> {
public:
    using CPaneBtnSqrImg::CPaneBtnSqrImg;
};

// Base of the play switch.
class CPaneBtnSqrLG : public CPaneBtnSqrImg<152> {
public:
    using CPaneBtnSqrImg::CPaneBtnSqrImg;
};

// Base of the solo switch.
class CPaneBtnSqrLY : public CPaneBtnSqrImg<154> {
public:
    using CPaneBtnSqrImg::CPaneBtnSqrImg;
};

// Phantom power of a column's input.
class CPaneBtnSqrMR : public CPaneBtnSqrImg<156> {
public:
    using CPaneBtnSqrImg::CPaneBtnSqrImg;
};

// Pad of a column's input.
class CPaneBtnSqrMY : public CPaneBtnSqrImg<157> {
public:
    using CPaneBtnSqrImg::CPaneBtnSqrImg;
};

// Base of the clip-clear button.
class CPaneBtnSqrMO : public CPaneBtnSqrImg<155> {
public:
    using CPaneBtnSqrImg::CPaneBtnSqrImg;
};

// The meter bridge's clip-clear button. Lit while the level-meter manager's
// any-clip flag is set (the track meters only); the press asks the meter
// thread to clear the clip and peak holds, and the lamp goes out when the
// flag does, not on the press.
class CPaneBtnClipClear : public CPaneBtnSqrMO, public LPrmListenerVar<char> {
public:
    // The flag it watches (tests give their own); null: the manager's.
    CPaneBtnClipClear(LDataStream& stream, LPane* parent, char* anyClip = nullptr);

    // 1 while the any-clip flag is non-zero.
    int GetPosition(int index) override;
    // Posts the clear of clip and peak holds to the meter thread when it runs.
    void Toggle() override;

    // The press's message to the meter thread: the clear-holds message with
    // wParam 1 (clip and peak), lParam 0. False when the thread does not run.
    static bool PostClearHolds();
};
