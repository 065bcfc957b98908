// Value controls: the model behind dials, sliders, buttons and value boxes.
// A control holds a range, maps values to positions through a stepper,
// clamps position changes, reports overflow past the ends and tells its
// owner and listeners of changes. The value itself lives in the derived
// class (a recorder parameter, a program variable). UI thread only.
#pragma once

#include <type_traits>

#include "foundation/LDataStream.h"
#include "foundation/LObjLinker.h"
#include "foundation/LPaneBase.h"
#include "foundation/LPrmListener.h"
#include "platform/windef.h"

class LValueCtrl;
class LValueCtrlListener;
class LValueCtrlOwner;

using LValueCtrlCallback = void (*)(LValueCtrl* ctrl, int position);
using LValueCtrlOwnerCallback = void (*)(LValueCtrlOwner* owner, int position);
// Builds a control from a pane description, reading its own operands.
using LValueCtrlFactory = LValueCtrl* (*)(LDataStream& stream);

// Maps values to positions; the default maps one to one.
class LValueStepper {
public:
    LValueStepper() = default;
    LValueStepper(const LValueStepper&) = delete;
    LValueStepper& operator=(const LValueStepper&) = delete;
    virtual ~LValueStepper() = default;

    static LValueStepper& Default();

    virtual int ValueToPos(int value) { return value; }
    virtual int PosToValue(int position) { return position; }
    // Each end mapped with ValueToPos, the order kept.
    virtual void RangeToPos(int& posMin, int& posMax, int valueMin, int valueMax);
    // SetPosition(GetPosition(0) + delta): clamped and reported like any move.
    virtual void Step(LValueCtrl* ctrl, int delta);
};

// Turns a value into its display text (value boxes supply one).
class LValueFormatter {
public:
    virtual ~LValueFormatter() = default;
    virtual void Format(int value, char* buffer, int size) = 0;
};

class LValueCtrl {
public:
    LValueCtrl() = default;
    LValueCtrl(const LValueCtrl&) = delete;
    LValueCtrl& operator=(const LValueCtrl&) = delete;
    // Listeners still linked are let go, so none points at a dead list.
    virtual ~LValueCtrl();

    virtual void SetOwner(LValueCtrlListener* owner) { m_owner = owner; }
    // Further settings from the pane description; the base reads nothing.
    virtual void LoadDesc(LDataStream&) {}
    virtual void Release() { delete this; }
    virtual int GetPosition(int index);
    // Returns the clamped position.
    virtual int SetPosition(int position);
    virtual int GetValue(int index) = 0;
    virtual void SetValue(int value) = 0;
    virtual void GetPosRange(int& minimum, int& maximum);
    virtual int QueryValue(int index) { return GetValue(index); }
    // True when the value differs from the one before; notifies nobody.
    virtual bool ChangeValue(int value);
    virtual void GetRange(int& minimum, int& maximum);
    virtual void SetRange(int minimum, int maximum);
    // Run when an owner binds to the control.
    virtual void Refresh() {}
    // The change callback, then the owner's OnValueChanged.
    virtual void NotifyChanged(int position);
    virtual void AddListener(LValueCtrlListener* listener);
    // Also forgets the owner when it is the one removed.
    virtual void RemoveListener(LValueCtrlListener* listener);

    LValueCtrlListener* GetOwner() const { return m_owner; }
    void SetChangeCallback(LValueCtrlCallback callback) { m_callback = callback; }
    LValueStepper* GetStepper() const { return m_stepper; }
    void SetStepper(LValueStepper* stepper) { m_stepper = stepper ? stepper : &LValueStepper::Default(); }
    const LObjLinkerAnchor& GetListeners() const { return m_listeners; }

protected:
    // Tells every listener that the value changed from outside.
    void NotifyCtrlChanged();

private:
    LValueCtrlListener* m_owner = nullptr;
    LObjLinkerAnchor m_listeners;
    LONG m_min = 0;
    LONG m_max = 0;
    LValueCtrlCallback m_callback = nullptr;
    LValueStepper* m_stepper = &LValueStepper::Default();
};

// The shared control of panes that have none: reads 0, ignores writes and
// listeners, and is never deleted.
class LValueCtrlDummy : public LValueCtrl {
public:
    static LValueCtrlDummy& Instance();

    void LoadDesc(LDataStream&) override {}
    void Release() override {}
    int GetValue(int) override { return 0; }
    void SetValue(int) override {}
    void AddListener(LValueCtrlListener*) override {}
    void RemoveListener(LValueCtrlListener*) override {}
};

class LValueCtrlListener : public LObjLinker<LValueCtrlListener> {
public:
    LValueCtrlListener() = default;
    LValueCtrlListener(const LValueCtrlListener&) = delete;
    LValueCtrlListener& operator=(const LValueCtrlListener&) = delete;
    // Leaves the control's list when still in one.
    ~LValueCtrlListener() override;

    // The value changed from outside (its variable or parameter changed).
    virtual void OnCtrlChanged() {}
    // A SetPosition went past the range by the signed amount.
    virtual void OnOverflow(int) {}
    virtual void OnCtrlReserved() {}
    virtual void OnValueChanged(int) {}
};

// A listener that owns the control bound to it (the value part of a pane).
class LValueCtrlOwner : public LValueCtrlListener {
public:
    LValueCtrlOwner();
    // Stops listening to the bound control, then releases the owned one.
    ~LValueCtrlOwner() override;

    virtual int SetPosition(int position) { return m_ctrl->SetPosition(position); }
    virtual int GetPosition(int index) { return m_ctrl->GetPosition(index); }
    virtual int GetDisplayNumber() { return GetPosition(0) + m_displayOffset; }
    virtual void Sync() { m_ctrl->Refresh(); }

    // The owner's callback (owner, position).
    void OnValueChanged(int position) override { m_callback(this, position); }

    // Pane-script binder: reads a control factory (a pointer operand) and
    // the control's own operands, and gives the control to the pane when it
    // is an LValueCtrlOwner; otherwise the control is deleted.
    static void BindValueCtrlBinder(LDataStream& stream, LPaneBase* pane);

    // Takes ownership of the control and binds to it (steps of the binder).
    void AdoptValueCtrl(LValueCtrl* ctrl);

    LValueCtrl* GetValueCtrl() const { return m_ctrl; }
    LValueCtrl* GetOwnedValueCtrl() const { return m_owned; }
    LONG GetDisplayOffset() const { return m_displayOffset; }
    void SetDisplayOffset(LONG offset) { m_displayOffset = offset; }
    LPaneBase* GetPane() const { return m_pane; }
    void SetPane(LPaneBase* pane) { m_pane = pane; }
    void SetCallback(LValueCtrlOwnerCallback callback);

private:
    static void NoCallback(LValueCtrlOwner*, int) {}

    LValueCtrl* m_ctrl;
    LONG m_displayOffset = 0;
    LPaneBase* m_pane = nullptr;
    LValueCtrl* m_owned = nullptr;
    LValueCtrlOwnerCallback m_callback = &NoCallback;
};

// Control over a program variable: the value is the variable at the
// listener part's effective address, and a store notifies the variable
// notifier; a change of the variable tells the control's listeners.
class _LValueCtrlVar : public LValueCtrl {
public:
    int GetValue(int) override { return VarListener().GetValue(); }
    void SetValue(int value) override { VarListener().SetValue(value); }

protected:
    _LValueCtrlVar() = default;
    // Reads the variable's address (a pointer operand).
    explicit _LValueCtrlVar(LDataStream& stream);

    virtual _LPrmListenerVar& VarListener() = 0;
    void* GetDescAddress() const { return m_address; }

    template <class T>
    class VarPart : public LPrmListenerVar<T> {
    public:
        explicit VarPart(_LValueCtrlVar& ctrl) : m_ctrl(ctrl) {}
        void OnPrmChanged() override { m_ctrl.NotifyCtrlChanged(); }

    private:
        _LValueCtrlVar& m_ctrl;
    };

private:
    void* m_address = nullptr;
};

// Operands after the address: minimum and maximum, one unsigned byte each.
template <class T>
class LValueCtrlVar : public _LValueCtrlVar {
    static_assert(sizeof(T) == 1 && std::is_unsigned_v<T>, "the script gives a one-byte range");

public:
    explicit LValueCtrlVar(LDataStream& stream);
    // Built in code: bound to the variable with the given range.
    LValueCtrlVar(T* variable, int minimum, int maximum) : m_var(*this)
    {
        m_var.BindVar(variable);
        SetRange(minimum, maximum);
        m_var.SetCachedValue(minimum);
    }

    // The factory that pane scripts name.
    static LValueCtrl* Create(LDataStream& stream) { return new LValueCtrlVar(stream); }

    LPrmListenerVar<T>& GetVarListener() { return m_var; }

protected:
    _LPrmListenerVar& VarListener() override { return m_var; }

private:
    VarPart<T> m_var;
};

template <class T>
LValueCtrlVar<T>::LValueCtrlVar(LDataStream& stream) : _LValueCtrlVar(stream), m_var(*this)
{
    m_var.BindVar(GetDescAddress());
    BYTE lo = 0;
    BYTE hi = 0;
    stream.Read(&lo, 1);
    stream.Read(&hi, 1);
    SetRange(lo, hi);
    // So the first notified change of the variable reaches the listeners.
    m_var.SetCachedValue(lo);
}
