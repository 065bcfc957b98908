/*
 * Moves a value within its range on behalf of a pane and reports the result. SetPosition clamps a
 * position, converts it with the stepper and stores it through the derived class's SetValue;
 * NotifyChanged then tells the owner, and a move past an end goes to the listeners. An owner is
 * bound to the shared dummy until AdoptValueCtrl gives it a control, which it must release later.
 * Pane scripts get there through BindValueCtrlBinder.
 */
#include "foundation/LValueCtrl.h"

#include <climits>
#include <cstdint>

#include "foundation/LScriptOperand.h"

namespace {

LObjLinker<LValueCtrlListener>* NodeOf(LValueCtrlListener* listener)
{
    return static_cast<LObjLinker<LValueCtrlListener>*>(listener);
}

int Saturate(long long v)
{
    if (v < INT_MIN)
        return INT_MIN;
    if (v > INT_MAX)
        return INT_MAX;
    return static_cast<int>(v);
}

} // namespace

// ---- steppers ----

LValueStepper& LValueStepper::Default()
{
    // Never destroyed, like the dummy control below.
    static LValueStepper* const instance = new LValueStepper;
    return *instance;
}

void LValueStepper::RangeToPos(int& posMin, int& posMax, int valueMin, int valueMax)
{
    posMin = ValueToPos(valueMin);
    posMax = ValueToPos(valueMax);
}

void LValueStepper::Step(LValueCtrl* ctrl, int delta)
{
    // Widened before the addition, so a step up from INT_MAX saturates instead of overflowing.
    ctrl->SetPosition(Saturate(static_cast<long long>(ctrl->GetPosition(0)) + delta));
}

// ---- controls ----

LValueCtrl::~LValueCtrl()
{
    while (LObjLinkerNode* node = m_listeners.GetHead())
        m_listeners.Remove(node);
    m_owner = nullptr;
}

int LValueCtrl::GetPosition(int index)
{
    return m_stepper->ValueToPos(GetValue(index));
}

// Only a changed value calls NotifyChanged, but overflow is reported either way. With range 0 to
// 10, a one-to-one stepper and the value at 10, SetPosition(13) stores 10 again, skips
// NotifyChanged, sends OnOverflow(3) and returns 10.
int LValueCtrl::SetPosition(int position)
{
    const int old = GetValue(0);
    int lo = 0;
    int hi = 0;
    GetPosRange(lo, hi);
    int overflow = 0;
    if (position < lo) {
        overflow = Saturate(static_cast<long long>(position) - lo);
        position = lo;
    }
    if (position > hi) {
        overflow = Saturate(static_cast<long long>(position) - hi);
        position = hi;
    }
    const int value = m_stepper->PosToValue(position);
    SetValue(value);
    if (value != old)
        NotifyChanged(position);
    if (overflow != 0)
        m_listeners.Walk<LValueCtrlListener>([overflow](LValueCtrlListener* l) { l->OnOverflow(overflow); });
    return position;
}

void LValueCtrl::GetPosRange(int& minimum, int& maximum)
{
    int lo = 0;
    int hi = 0;
    // Taken through the virtual call, so a derived class's own range also limits SetPosition.
    GetRange(lo, hi);
    m_stepper->RangeToPos(minimum, maximum, lo, hi);
}

bool LValueCtrl::ChangeValue(int value)
{
    const int old = GetValue(0);
    SetValue(value);
    // Compares the request, not what SetValue kept.
    return value != old;
}

void LValueCtrl::GetRange(int& minimum, int& maximum)
{
    minimum = m_min;
    maximum = m_max;
}

void LValueCtrl::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void LValueCtrl::NotifyChanged(int position)
{
    if (m_callback)
        m_callback(this, position);
    if (m_owner)
        m_owner->OnValueChanged(position);
}

void LValueCtrl::AddListener(LValueCtrlListener* listener)
{
    m_listeners.AddTail(NodeOf(listener));
}

void LValueCtrl::RemoveListener(LValueCtrlListener* listener)
{
    m_listeners.Remove(NodeOf(listener));
    if (listener == m_owner)
        m_owner = nullptr;
}

void LValueCtrl::NotifyCtrlChanged()
{
    m_listeners.Walk<LValueCtrlListener>([](LValueCtrlListener* l) { l->OnCtrlChanged(); });
}

LValueCtrlDummy& LValueCtrlDummy::Instance()
{
    // Never destroyed: an owner destroyed late still unbinds from it.
    static LValueCtrlDummy* const instance = new LValueCtrlDummy;
    return *instance;
}

// ---- listeners and owners ----

LValueCtrlListener::~LValueCtrlListener()
{
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(NodeOf(this));
}

LValueCtrlOwner::LValueCtrlOwner() : m_ctrl(&LValueCtrlDummy::Instance())
{
}

LValueCtrlOwner::~LValueCtrlOwner()
{
    m_ctrl->RemoveListener(this);
    m_ctrl = &LValueCtrlDummy::Instance();
    if (m_owned) {
        LValueCtrl* owned = m_owned;
        // Cleared first, so nothing run by Release finds the control still owned.
        m_owned = nullptr;
        owned->Release();
    }
}

void LValueCtrlOwner::SetCallback(LValueCtrlOwnerCallback callback)
{
    // Kept non-null, so OnValueChanged can call it without a test.
    m_callback = callback ? callback : &NoCallback;
}

void LValueCtrlOwner::AdoptValueCtrl(LValueCtrl* ctrl)
{
    // Stop listening before the old control can be released: the bound
    // control is usually the owned one.
    m_ctrl->RemoveListener(this);
    m_ctrl = &LValueCtrlDummy::Instance();
    // Adopting the same control again rebinds it without releasing it.
    if (m_owned && m_owned != ctrl)
        m_owned->Release();
    m_owned = ctrl;
    m_ctrl = ctrl;
    ctrl->AddListener(this);
    Sync();
    // Set last, so a NotifyChanged raised by Refresh on a new control finds no owner yet.
    ctrl->SetOwner(this);
}

void LValueCtrlOwner::BindValueCtrlBinder(LDataStream& stream, LPaneBase* pane)
{
    std::uintptr_t raw = 0;
    if (!ReadScriptPointer(stream, raw) || raw == 0)
        return;
    const auto factory = reinterpret_cast<LValueCtrlFactory>(raw);
    LValueCtrl* ctrl = factory(stream);
    if (!ctrl)
        return;
    ctrl->LoadDesc(stream);
    // Tested only after the factory and LoadDesc have read their operands, so the stream stands
    // past them even when the control is dropped. A null pane also fails the cast.
    auto* owner = dynamic_cast<LValueCtrlOwner*>(pane);
    if (!owner) {
        ctrl->Release();
        return;
    }
    owner->AdoptValueCtrl(ctrl);
}

// ---- variable controls ----

_LValueCtrlVar::_LValueCtrlVar(LDataStream& stream)
{
    std::uintptr_t raw = 0;
    // A short stream leaves raw at 0, hence a null address.
    ReadScriptPointer(stream, raw);
    m_address = reinterpret_cast<void*>(raw);
}
