// The program's real main window, started once, headless, and kept for
// every benchmark of the process that needs it (one application object per
// process), with every track parameter of the 48 strips bound.
#pragma once

#include <memory>
#include <vector>

#include "app/MainFrame.h"
#include "app/OstrelHelmApp.h"
#include "platform/gui.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrPrmModel.h"

namespace bench {

struct RunningProgram {
    RunningProgram()
    {
        static int argc = 1;
        static char name[] = "ostrel_bench";
        static char* argv[] = {name, nullptr};
        PlatformStartGui(argc, argv);
        app = std::make_unique<COstrelHelmApp>();
        started = app->InitInstance() != FALSE;
        for (int t = 0; started && t < RCDR_TRACKS; ++t)
            for (int block = TRK_NAME; block <= TRK_PLAY_PERMIT; ++block)
                listeners.push_back(std::make_unique<CPrmListener>(MakeTrkID(block, t), nullptr));
        for (int i = 0; i < 5; ++i)   // past the start-up scan
            Tick();
    }
    void Tick() { ::SendMessage(GetMainFrame()->m_hWnd, WM_TIMER, 0, 0); }

    std::unique_ptr<COstrelHelmApp> app;
    std::vector<std::unique_ptr<CPrmListener>> listeners;
    bool started = false;
};

inline RunningProgram& Program()
{
    static RunningProgram* program = new RunningProgram;   // kept to the end of the process
    return *program;
}

}  // namespace bench
