/*
 * Checks how a value control notifies its callback, owner and listeners, how a pane binds a
 * control built from script bytes, and how a control follows a variable. Test doubles write short
 * strings into a log, so an expected list proves which calls came and in what order. A script
 * passes through a factory that creates the control, then through the control's own load step,
 * before the pane takes it over. Writes to a variable mark it, and its listeners hear of the
 * change when the notifier is flushed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/LDataStream.h"
#include "foundation/LScriptOperand.h"
#include "foundation/LValueCtrl.h"
#include "test_prm_fakes.h"

using namespace prmtest;

namespace {

// A control over a plain int that logs what the framework does with it.
class TestCtrl : public LValueCtrl {
public:
    explicit TestCtrl(Log* log = nullptr, int v = 0) : value(v), m_log(log) {}
    ~TestCtrl() override
    {
        ++destroyed;
        if (m_log)
            m_log->push_back("destroy ctrl");
    }
    int GetValue(int) override { return value; }
    void SetValue(int v) override { value = v; }
    void LoadDesc(LDataStream& s) override
    {
        // Takes exactly one byte, so the byte after it is still there for the next operand.
        BYTE b = 0;
        s.Read(&b, 1);
        desc = b;
        Note("load");
    }
    void Refresh() override { Note("refresh"); }
    void SetOwner(LValueCtrlListener* o) override
    {
        Note("owner");
        LValueCtrl::SetOwner(o);
    }

    static LValueCtrl* Factory(LDataStream& s)
    {
        // Consumes the four value bytes and leaves the following byte to LoadDesc. Together they
        // must match the order in which TestCtrlScript writes them.
        LONG v = 0;
        s.Read(&v, 4);
        auto* c = new TestCtrl(factoryLog, v);
        c->Note("made");
        return c;
    }

    // Factory is a static function without an object, so the log for new controls reaches it
    // through a static too. Both statics outlive a test, which is why the Binder fixture sets them
    // again.
    static inline int destroyed = 0;
    static inline Log* factoryLog = nullptr;
    int value;
    int desc = -1;

private:
    void Note(const char* what)
    {
        if (m_log)
            m_log->push_back(what);
    }
    Log* m_log;
};

class RecListener : public LValueCtrlListener {
public:
    RecListener(Log& log, std::string name) : m_log(&log), m_name(std::move(name)) {}
    void OnOverflow(int amount) override { m_log->push_back(m_name + " overflow " + std::to_string(amount)); }
    void OnCtrlChanged() override { m_log->push_back(m_name + " ctrl changed"); }
    void OnValueChanged(int p) override { m_log->push_back(m_name + " value " + std::to_string(p)); }

private:
    Log* m_log;
    std::string m_name;
};

// The pane toolkit's value panes are a pane with an owner part.
class FakeValuePane : public RecordingPane, public LValueCtrlOwner {
public:
    // SetPane ties the owner part to the pane part of the same object. OnValueChanged is not
    // overridden here, so position changes add no pane line to the log.
    FakeValuePane(Log& log, std::string name) : RecordingPane(log, name), m_log(&log) { SetPane(this); }
    void OnCtrlChanged() override { m_log->push_back("pane ctrl changed"); }
    void OnOverflow(int a) override { m_log->push_back("pane overflow " + std::to_string(a)); }

private:
    Log* m_log;
};

// The callbacks carry no context pointer, so they find the log through this global. Point it at a
// live log before installing either callback.
Log* g_cbLog = nullptr;
void CtrlCallback(LValueCtrl*, int pos)
{
    g_cbLog->push_back("callback " + std::to_string(pos));
}
void OwnerCallback(LValueCtrlOwner*, int pos)
{
    g_cbLog->push_back("owner callback " + std::to_string(pos));
}

class ValueCtrl : public ::testing::Test {
protected:
    ValueCtrl()
    {
        g_cbLog = &log;
        ctrl.SetRange(0, 10);
        ctrl.AddListener(&owner);
        ctrl.AddListener(&other);
        ctrl.SetOwner(&owner);
        ctrl.SetChangeCallback(&CtrlCallback);
    }
    // Members go in reverse order: the listeners first, while ctrl still exists for them to leave,
    // and the log last because the listeners point to it.
    Log log;
    TestCtrl ctrl{nullptr, 4};
    RecListener owner{log, "owner"};
    RecListener other{log, "other"};
};

// The position is clamped and the excess is the request minus the clamped value: 13 stores 10 and
// reports 3, -2 stores 0 and reports -2. The callback and the owner hear of a changed value, then
// both listeners hear of the overflow.
TEST_F(ValueCtrl, SetPositionClampsAndReportsOverflow)
{
    struct Case {
        int from;
        int position;
        int result;
        Log calls;
    };
    const Case cases[] = {
        {4, 13, 10, {"callback 10", "owner value 10", "owner overflow 3", "other overflow 3"}},
        {4, -2, 0, {"callback 0", "owner value 0", "owner overflow -2", "other overflow -2"}},
        {4, 7, 7, {"callback 7", "owner value 7"}},
        {4, 4, 4, {}},
        // At the current value: no callback and no owner, but the overflow still counts.
        {10, 11, 10, {"owner overflow 1", "other overflow 1"}},
        {0, INT32_MIN, 0, {"owner overflow " + std::to_string(INT32_MIN), "other overflow " + std::to_string(INT32_MIN)}},
    };
    for (const Case& c : cases) {
        ctrl.value = c.from;
        log.clear();
        EXPECT_EQ(ctrl.SetPosition(c.position), c.result) << c.position;
        EXPECT_EQ(ctrl.value, c.result);
        EXPECT_EQ(log, c.calls) << c.from << " -> " << c.position;
    }
}

TEST_F(ValueCtrl, ChangeValueNotifiesNobody)
{
    EXPECT_FALSE(ctrl.ChangeValue(4));
    EXPECT_TRUE(ctrl.ChangeValue(6));
    EXPECT_EQ(ctrl.value, 6);
    EXPECT_TRUE(log.empty());
}

TEST_F(ValueCtrl, StepPastTheEndIsClampedAndReported)
{
    ctrl.value = 10;
    // From 10 a step of 1 asks for 11, which clamps back to 10. The value does not move, so the
    // overflow is reported without the callback or the owner's value line.
    LValueStepper::Default().Step(&ctrl, 1);
    EXPECT_EQ(ctrl.value, 10);
    EXPECT_EQ(log, (Log{"owner overflow 1", "other overflow 1"}));
    log.clear();
    LValueStepper::Default().Step(&ctrl, -3);
    EXPECT_EQ(ctrl.value, 7);
    EXPECT_EQ(log, (Log{"callback 7", "owner value 7"}));
}

TEST_F(ValueCtrl, StepperMapsValuesAndRange)
{
    // Two values share one position, so the range 0 to 10 becomes positions 0 to 5 and value 4
    // reads as position 2. Position 9 clamps to 5, reports 9 - 5 = 4 and stores 5 * 2 = 10.
    struct Halves : LValueStepper {
        int ValueToPos(int v) override { return v / 2; }
        int PosToValue(int p) override { return p * 2; }
    } halves;
    ctrl.SetStepper(&halves);
    int lo = 0, hi = 0;
    ctrl.GetPosRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 5);
    EXPECT_EQ(ctrl.GetPosition(0), 2);
    EXPECT_EQ(ctrl.SetPosition(9), 5);   // clamped in positions
    EXPECT_EQ(ctrl.value, 10);
    EXPECT_EQ(log, (Log{"callback 5", "owner value 5", "owner overflow 4", "other overflow 4"}));
    // Null brings back the default stepper. It also detaches halves, a local that goes before the
    // fixture's control does.
    ctrl.SetStepper(nullptr);
    EXPECT_EQ(ctrl.GetStepper(), &LValueStepper::Default());
}

TEST_F(ValueCtrl, RemovingTheOwnerForgetsIt)
{
    ctrl.RemoveListener(&owner);
    EXPECT_EQ(ctrl.GetOwner(), nullptr);
    ctrl.SetPosition(12);
    EXPECT_EQ(log, (Log{"callback 10", "other overflow 2"}));
}

TEST_F(ValueCtrl, ListenerDestroyedBeforeTheControlLeavesIt)
{
    {
        // The inner block destroys this listener while the control lives on. It has to leave the
        // list by then, or the next SetPosition would call a dead object.
        RecListener shortLived(log, "short");
        ctrl.AddListener(&shortLived);
    }
    EXPECT_EQ(ctrl.GetListeners().GetCount(), 2);
    ctrl.SetPosition(-1);
    EXPECT_EQ(log.size(), 4u);
}

TEST(ValueCtrlOwnerTest, UnboundOwnerReadsZeroAndNotifiesNobody)
{
    Log log;
    g_cbLog = &log;
    FakeValuePane pane(log, "p");
    pane.SetCallback(&OwnerCallback);
    // An owner without a control answers with the shared dummy instead of null. The dummy stays at
    // 0 when 5 is set, and triggers neither overflow nor callback.
    EXPECT_EQ(pane.GetValueCtrl(), &LValueCtrlDummy::Instance());
    EXPECT_EQ(pane.GetPosition(0), 0);
    EXPECT_EQ(pane.SetPosition(5), 0);
    EXPECT_EQ(pane.GetPosition(0), 0);
    EXPECT_TRUE(log.empty());
    pane.SetDisplayOffset(3);
    EXPECT_EQ(pane.GetDisplayNumber(), 3);
}

TEST(ValueCtrlOwnerTest, OwnerCallbackAndDisplayNumber)
{
    Log log;
    g_cbLog = &log;
    FakeValuePane pane(log, "p");
    pane.AdoptValueCtrl(new TestCtrl(nullptr, 2));
    pane.GetValueCtrl()->SetRange(0, 9);
    pane.SetCallback(&OwnerCallback);
    pane.SetDisplayOffset(1);
    // The offset affects the display number alone: 6 + 1 is shown as 7 while the callback still
    // gets 6.
    EXPECT_EQ(pane.SetPosition(6), 6);
    EXPECT_EQ(pane.GetDisplayNumber(), 7);
    EXPECT_EQ(log, (Log{"owner callback 6"}));
}

// ---- the pane-script binder ----

struct Script {
    std::vector<BYTE> bytes;
    void Ptr(const void* p) { Ptr(reinterpret_cast<std::uintptr_t>(p)); }
    void Ptr(std::uintptr_t v)
    {
        // An index is kept because resize may move the buffer. The address is formed after it.
        const size_t at = bytes.size();
        bytes.resize(at + SCRIPT_POINTER_SIZE);
        PutScriptPointer(&bytes[at], v);
    }
    void Fn(LValueCtrlFactory f) { Ptr(reinterpret_cast<std::uintptr_t>(f)); }
    void I32(LONG v)
    {
        // Low byte first: 6 becomes 06 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<BYTE>(static_cast<ULONG>(v) >> (8 * i)));
    }
    void U8(BYTE b) { bytes.push_back(b); }
    // The stream is given the vector's own buffer. Finish the script before calling this, and keep
    // it alive while the stream is read.
    LDataStreamScript Stream() const { return LDataStreamScript(bytes.data(), static_cast<ULONG>(bytes.size())); }
};

// The readers fix the order: the binder takes the factory, the factory the value, LoadDesc the
// next byte. The trailer plays the following operand, which has to stay unread.
Script TestCtrlScript(LONG value, BYTE desc, BYTE trailer)
{
    Script s;
    s.Fn(&TestCtrl::Factory);
    s.I32(value);
    s.U8(desc);
    s.U8(trailer);
    return s;
}

class Binder : public ::testing::Test {
protected:
    Binder()
    {
        TestCtrl::destroyed = 0;
        TestCtrl::factoryLog = &log;
    }
    // Clears the pointer so that a control made later does not get a log that has gone.
    ~Binder() override { TestCtrl::factoryLog = nullptr; }
    Log log;
};

TEST_F(Binder, PointerOperandsArePointerWide)
{
    EXPECT_EQ(SCRIPT_POINTER_SIZE, sizeof(void*));
    Script s;
    s.Ptr(std::uintptr_t(0x0102030405060708ull & UINTPTR_MAX));
    EXPECT_EQ(s.bytes[0], 0x08);   // little-endian
    auto st = s.Stream();
    std::uintptr_t v = 0;
    EXPECT_TRUE(ReadScriptPointer(st, v));
    EXPECT_EQ(v, std::uintptr_t(0x0102030405060708ull & UINTPTR_MAX));
    EXPECT_FALSE(ReadScriptPointer(st, v));   // ran short
}

TEST_F(Binder, BindsToAnOwnerPaneAndReadsExactlyItsOperands)
{
    FakeValuePane pane(log, "p");
    const Script s = TestCtrlScript(6, 0x42, 0x99);
    auto st = s.Stream();
    LValueCtrlOwner::BindValueCtrlBinder(st, &pane);
    EXPECT_EQ(log, (Log{"made", "load", "refresh", "owner"}));   // Sync before SetOwner
    auto* c = static_cast<TestCtrl*>(pane.GetValueCtrl());
    EXPECT_EQ(pane.GetOwnedValueCtrl(), c);
    EXPECT_EQ(c->value, 6);
    EXPECT_EQ(c->desc, 0x42);
    EXPECT_EQ(c->GetOwner(), &pane);
    EXPECT_EQ(c->GetListeners().GetCount(), 1);
    BYTE next = 0;
    EXPECT_TRUE(st.Read(&next, 1));
    EXPECT_EQ(next, 0x99);
}

TEST_F(Binder, PaneThatIsNoOwnerDeletesTheControl)
{
    RecordingPane plain(log, "plain");
    const Script s = TestCtrlScript(1, 0, 0);
    auto st = s.Stream();
    // The control is still made, then deleted, because nobody is there to own it.
    LValueCtrlOwner::BindValueCtrlBinder(st, &plain);
    EXPECT_EQ(TestCtrl::destroyed, 1);
    auto st2 = s.Stream();
    LValueCtrlOwner::BindValueCtrlBinder(st2, nullptr);
    EXPECT_EQ(TestCtrl::destroyed, 2);
}

TEST_F(Binder, RebindingStopsListeningBeforeReleasingTheOldControl)
{
    // Under AddressSanitizer the old order (release, then RemoveListener on
    // the released control) is a use after free.
    auto pane = std::make_unique<FakeValuePane>(log, "p");
    const Script first = TestCtrlScript(1, 0, 0);
    const Script second = TestCtrlScript(2, 0, 0);
    auto st1 = first.Stream();
    LValueCtrlOwner::BindValueCtrlBinder(st1, pane.get());
    LValueCtrl* old = pane->GetValueCtrl();
    auto st2 = second.Stream();
    // Drops the first bind's lines. In the list below, destroy ctrl falls between load and
    // refresh, so the new control is fully read before the old one goes.
    log.clear();
    LValueCtrlOwner::BindValueCtrlBinder(st2, pane.get());
    EXPECT_EQ(TestCtrl::destroyed, 1);
    EXPECT_NE(pane->GetValueCtrl(), old);
    EXPECT_EQ(pane->GetPosition(0), 2);
    EXPECT_EQ(log, (Log{"made", "load", "destroy ctrl", "refresh", "owner"}));

    pane.reset();   // releases the second
    EXPECT_EQ(TestCtrl::destroyed, 2);
}

TEST_F(Binder, ShortOrNullFactoryMakesNothing)
{
    FakeValuePane pane(log, "p");
    Script s;
    // A script whose factory operand is zero. Neither this nor the stream without data may replace
    // the dummy or log a line.
    s.Ptr(std::uintptr_t{0});
    auto st = s.Stream();
    LValueCtrlOwner::BindValueCtrlBinder(st, &pane);
    EXPECT_EQ(pane.GetValueCtrl(), &LValueCtrlDummy::Instance());
    LValueCtrlOwner::BindValueCtrlBinder(NullDataStream, &pane);
    EXPECT_EQ(pane.GetValueCtrl(), &LValueCtrlDummy::Instance());
    EXPECT_TRUE(log.empty());
}

// ---- variable controls ----

class VarCtrl : public ::testing::Test {
protected:
    // The scope is declared after the notifier it refers to and so ends before it does.
    LPrmNotifierN vars{31};
    VarNotifierScope scope{&vars};
    Log log;
};

TEST_F(VarCtrl, BuiltFromAScript)
{
    unsigned char zoom = 3;
    Script s;
    s.Fn(&LValueCtrlVar<unsigned char>::Create);
    s.Ptr(&zoom);
    s.U8(0);
    s.U8(4);
    s.U8(0xEE);   // next operand, left alone

    FakeValuePane pane(log, "zoom");
    auto st = s.Stream();
    LValueCtrlOwner::BindValueCtrlBinder(st, &pane);
    LValueCtrl* c = pane.GetValueCtrl();
    int lo = -1, hi = -1;
    c->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
    EXPECT_EQ(c->GetValue(0), 3);
    BYTE next = 0;
    ASSERT_TRUE(st.Read(&next, 1));
    EXPECT_EQ(next, 0xEE);

    // The cached value starts at the minimum, so the first notified change
    // of the variable reaches the listeners even though zoom was already 3.
    vars.NotifyAll();
    vars.Flush();
    EXPECT_EQ(log, (Log{"pane ctrl changed"}));

    log.clear();
    // 9 clamps to 4 and overflows by 5. The overflow arrives at once, while the change notice
    // waits for Flush.
    EXPECT_EQ(pane.SetPosition(9), 4);   // stores and marks the variable
    EXPECT_EQ(zoom, 4);
    EXPECT_EQ(log, (Log{"pane overflow 5"}));
    log.clear();
    vars.Flush();
    EXPECT_EQ(log, (Log{"pane ctrl changed"}));
}

TEST_F(VarCtrl, OtherWriterOfTheVariableTellsTheControlsListeners)
{
    unsigned char zoom = 0;
    LValueCtrlVar<unsigned char> c(&zoom, 0, 4);
    RecListener a(log, "a");
    RecListener b(log, "b");
    c.AddListener(&a);
    c.AddListener(&b);
    // Linked to the control by nothing but the address of zoom. SetValue just marks the variable,
    // so the log stays empty until Flush.
    LPrmListenerVar<unsigned char> writer(&zoom);
    writer.SetValue(2);
    EXPECT_TRUE(log.empty());
    vars.Flush();
    EXPECT_EQ(log, (Log{"a ctrl changed", "b ctrl changed"}));
    EXPECT_EQ(c.GetPosition(0), 2);
}

TEST_F(VarCtrl, ControlDestroyedLeavesItsBucket)
{
    unsigned char zoom = 0;
    auto c = std::make_unique<LValueCtrlVar<unsigned char>>(&zoom, 0, 4);
    LPrmListenersAnchor* bucket = vars.GetAnchorOf(PrmKeyOfAddress(&zoom));
    EXPECT_EQ(bucket->GetListeners().GetCount(), 1);
    c.reset();
    // The control must take itself out, or the Flush below would call a destroyed object.
    EXPECT_EQ(bucket->GetListeners().GetCount(), 0);
    LPrmListenerVar<unsigned char> writer(&zoom);
    writer.SetValue(1);
    vars.Flush();   // nothing dangling in the bucket
}

} // namespace
