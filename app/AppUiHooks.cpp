// Kept apart from the window headers: the recorder's box hooks name the
// message-box styles the platform names too.
#include "app/AppEntries.h"
#include "panes/LPane.h"
#include "recorder/RcdrDlgHooks.h"
#include "recorder/RcdrUiHooks.h"

namespace {

class AppUiHooks : public CRcdrMessageBoxHook,
                   public CRcdrConfirmHook,
                   public CRcdrUnitDialogHook,
                   public CRcdrUnsupportedCharHook,
                   public CRcdrPaneRedrawHook {
public:
    void ShowStdMessage(LPCSTR text, UINT style) override { ::ShowStdMessage(text, style); }
    void ShowConfirm(LPCSTR text, LPCSTR okText, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (AppEntries().confirm)
            AppEntries().confirm(text, nullptr, okText, message, wParam, lParam);
    }
    void ShowUnitSelection() override
    {
        if (AppEntries().unitSelection)
            AppEntries().unitSelection();
    }
    void ShowUnsupportedChar(CWnd* owner, LPCSTR text) override
    {
        if (AppEntries().unsupportedChar)
            AppEntries().unsupportedChar(owner, text);
    }
    void RedrawPaneLater(LPaneBase* pane) override { LRedrawPaneLater(pane); }
};

}  // namespace

void InstallAppUiHooks()
{
    static AppUiHooks* hooks = new AppUiHooks;   // for the whole run, also after the static destructors
    SetRcdrMessageBoxHook(hooks);
    SetRcdrConfirmHook(hooks);
    SetRcdrUnitDialogHook(hooks);
    SetRcdrUnsupportedCharHook(hooks);
    SetRcdrPaneRedrawHook(hooks);
}
