// Pane scripts: byte programs that build a subtree of panes. A level is a
// run of opcodes ended by an end byte:
//   LPANE_OP_SCRIPT   pointer to another script, run as a level of its own
//   LPANE_OP_CREATE   factory pointer, x, y, w, h (16-bit), the class's operands
//   LPANE_OP_CHILDREN a nested level under the pane made last
//   LPANE_OP_BIND     binder pointer, the binder's operands (on the pane made last)
// Scripts are written with LPaneScriptBuilder. UI thread only.
#pragma once

#include <new>

#include "foundation/LDataStream.h"
#include "foundation/LPaneBase.h"
#include "panes/LScriptBuilder.h"

class LPane;
class LPaneRszFollow;

enum : BYTE {
    LPANE_OP_END = 0x00,
    LPANE_OP_SCRIPT = 0x01,
    LPANE_OP_CREATE = 0x02,
    LPANE_OP_CHILDREN = 0x03,
    LPANE_OP_BIND = 0x04,
};

// Makes one pane from the stream under the parent (null allowed); null when
// allocation fails.
using LPaneFactory = LPane* (*)(LDataStream& stream, LPane* parent);
// Reads exactly its operands and acts on the pane made last (null allowed).
// Takes the pane as the parameter framework sees it, so that the
// value-control binder of the framework is a binder too.
using LPaneBinder = void (*)(LDataStream& stream, LPaneBase* pane);

// The factory of a script-creatable class T(LDataStream&, LPane*).
template <class T>
LPane* LPaneFactoryOf(LDataStream& stream, LPane* parent)
{
    return new (std::nothrow) T(stream, parent);
}

class LDataStreamPane : public LDataStreamScript {
public:
    explicit LDataStreamPane(const void* script) : LDataStreamScript(script) {}

    // Interprets one level under parent P with last pane L; returns the first
    // pane made in this level or its sub-scripts (not in nested levels).
    LPane* Run(LPane* parent, LPane* last);

    // Builds under an existing pane (which is also the last pane, so a script
    // may start by binding to it), inside a build guard: the outermost build
    // redraws the parent once.
    static LPane* BuildPanes(const void* script, LPane* parent);
};

// The binders of the pane base.
void LPaneSetIdBinder(LDataStream& stream, LPaneBase* pane);           // int32 id
void LPaneSetRszFollowBinder(LDataStream& stream, LPaneBase* pane);    // rule pointer
void LPaneSetTransparentBinder(LDataStream& stream, LPaneBase* pane);  // no operands

// Typed writer of pane scripts.
class LPaneScriptBuilder : public LScriptBuilderT<LPaneScriptBuilder> {
public:
    LPaneScriptBuilder& Create(LPaneFactory factory, int x, int y, int w, int h)
    {
        Byte(LPANE_OP_CREATE).Pointer(factory);
        Int16(x).Int16(y).Int16(w).Int16(h);
        return *this;
    }
    LPaneScriptBuilder& Children()
    {
        Byte(LPANE_OP_CHILDREN);
        return *this;
    }
    LPaneScriptBuilder& End()
    {
        Byte(LPANE_OP_END);
        return *this;
    }
    LPaneScriptBuilder& Script(const void* script)
    {
        Byte(LPANE_OP_SCRIPT).Pointer(script);
        return *this;
    }
    LPaneScriptBuilder& Bind(LPaneBinder binder)
    {
        Byte(LPANE_OP_BIND).Pointer(binder);
        return *this;
    }
    LPaneScriptBuilder& SetId(LONG id)
    {
        Bind(&LPaneSetIdBinder).Int32(id);
        return *this;
    }
    LPaneScriptBuilder& RszFollow(const LPaneRszFollow* rule)
    {
        Bind(&LPaneSetRszFollowBinder).Pointer(rule);
        return *this;
    }
    LPaneScriptBuilder& Transparent()
    {
        Bind(&LPaneSetTransparentBinder);
        return *this;
    }
    // Class operands after Create.
    LPaneScriptBuilder& Op16(int value)
    {
        Int16(value);
        return *this;
    }
    LPaneScriptBuilder& Op32(LONG value)
    {
        Int32(value);
        return *this;
    }
    LPaneScriptBuilder& OpPtr(const void* pointer)
    {
        Pointer(pointer);
        return *this;
    }
};
