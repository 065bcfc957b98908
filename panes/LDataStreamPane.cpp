/*
 * Interprets pane scripts, creating panes through factories and adjusting them through binders.
 * Run handles one level and calls itself for nested ones, while BuildPanes wraps a whole build.
 * Factories and binders read their operands from the same stream, so each must consume exactly its
 * own bytes.
 */
#include "panes/LDataStreamPane.h"

#include "panes/LPane.h"

LPane* LDataStreamPane::Run(LPane* parent, LPane* last)
{
    LPane* first = nullptr;
    for (;;) {
        switch (ReadScriptByte(*this)) {
        case LPANE_OP_SCRIPT:
            if (const auto* script = ReadScriptPtr<const BYTE*>(*this)) {
                // The sub-script has its own read position; this level's parent and last pane stay
                // unchanged.
                LDataStreamPane sub(script);
                LPane* made = sub.Run(parent, last);
                if (made && !first)
                    first = made;
            }
            break;
        case LPANE_OP_CREATE: {
            const auto factory = ReadScriptPtr<LPaneFactory>(*this);
            LPane* pane = factory ? factory(*this, parent) : nullptr;
            if (!pane)
                break;
            pane->OnCreated(*this);
            if (!first)
                first = pane;
            // A level without parent hangs the panes that follow under its first.
            if (!parent)
                parent = pane;
            last = pane;
            break;
        }
        case LPANE_OP_CHILDREN:
            // Shares this stream, so reading resumes after the nested end byte.
            Run(last, nullptr);
            break;
        case LPANE_OP_BIND:
            if (const auto binder = ReadScriptPtr<LPaneBinder>(*this))
                binder(*this, last);
            break;
        // Any unknown opcode ends the level too.
        default:
            if (parent)
                parent->OnChildrenCreated(*this);
            return first;
        }
    }
}

LPane* LDataStreamPane::BuildPanes(const void* script, LPane* parent)
{
    LPane* saved = g_curBuildPane;
    LPane* first = nullptr;
    {
        LBuildPanesNestCount guard(parent, false);
        LDataStreamPane stream(script);
        first = stream.Run(parent, parent);
    }
    g_curBuildPane = saved;
    return first;
}

void LPaneSetIdBinder(LDataStream& stream, LPaneBase* pane)
{
    // Read even without a pane, to keep the stream aligned.
    const LONG id = ReadScriptInt32(stream);
    if (pane)
        static_cast<LPane*>(pane)->SetId(id);
}

void LPaneSetRszFollowBinder(LDataStream& stream, LPaneBase*)
{
    const auto* rule = ReadScriptPtr<const LPaneRszFollow*>(stream);
    if (g_curBuildPane)
        g_curBuildPane->SetRszFollow(rule);
}

void LPaneSetTransparentBinder(LDataStream&, LPaneBase*)
{
    if (g_curBuildPane)
        g_curBuildPane->SetTransparent(true);
}
