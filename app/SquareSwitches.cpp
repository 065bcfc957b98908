/*
 * Sets up four-frame square switches and a clip-clear button whose lamp follows a char flag. Its
 * press only posts a message, so the flag's owner decides when the lamp goes out.
 */
#include "app/SquareSwitches.h"

#include "recorder/LevelMeter.h"

CPaneBtnSqr::CPaneBtnSqr(LDataStream& stream, LPane* parent, LONG imageId) : LPaneImgBtn2sV(stream, parent, imageId)
{
    SetFourFrames(true);
    SetToggleOnClick(false);
    SetTransparent(true);
}

CPaneBtnClipClear::CPaneBtnClipClear(LDataStream& stream, LPane* parent, char* anyClip)
    : CPaneBtnSqrMO(stream, parent), LPrmListenerVar<char>(static_cast<LPaneBase*>(this))
{
    BindVar(anyClip ? anyClip : GetLevelMeterManager().GetAnyClipVar());
}

int CPaneBtnClipClear::GetPosition(int)
{
    // Folds every non-zero flag value into frame position 1.
    return LPrmListenerVar<char>::GetValue() != 0 ? 1 : 0;
}

void CPaneBtnClipClear::Toggle()
{
    PostClearHolds();
}

bool CPaneBtnClipClear::PostClearHolds()
{
    return GetLevelMeterManager().PostToThread(WM_LVMETER_CLEAR_HOLD, 1, 0);
}
