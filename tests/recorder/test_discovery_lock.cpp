// The device lock and the unit list of the online dialog.
#include "tests/recorder/discovery_test_util.h"

using namespace disctest;

namespace {

std::vector<DWORD_PTR> ItemData(const FakeUnitCombo& combo)
{
    std::vector<DWORD_PTR> out;
    for (const FakeUnitCombo::Item& item : combo.Items())
        out.push_back(item.data);
    return out;
}

}  // namespace

TEST_F(DiscoveryTest, UnitHeldElsewhereIsListedUsed)
{
    const std::string a = UnitName('A'), b = UnitName('B');
    AddUnit(1, a);
    AddUnit(2, b);
    Start();
    Run(1100);
    ASSERT_TRUE(AllFound());

    // Plays another copy of the program that has B open, by holding the global mutex with B's lock
    // name.
    LMutexGlobal otherCopy(LockName(b).c_str());
    ASSERT_TRUE(otherCopy.TryLock());
    FakeUnitCombo combo;
    GetAurenDeviceManager().FillUnitCombo(combo);
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{UnitText(a), UnitText(b) + " - Used"}));
    EXPECT_EQ(ItemData(combo), (std::vector<DWORD_PTR>{0, 1}));

    // The fill only tried A's lock: anyone may take it now.
    {
        LMutexGlobal probe(LockName(a).c_str());
        EXPECT_TRUE(probe.TryLock());
    }

    CMutexAurenDev lock;
    // A failed try must leave the lock unheld, since the same object is used again for A on the
    // next lines.
    EXPECT_FALSE(TryDeviceLock(Checker(InName(2)), lock));
    EXPECT_FALSE(lock.IsHeld());
    ASSERT_TRUE(TryDeviceLock(Checker(InName(1)), lock));
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(std::string(lock.GetText()), LockName(a));
    {
        LMutexGlobal probe(LockName(a).c_str());
        // Exclusion is expected between two objects with the same name even on one thread, so the
        // probe cannot slip in beside lock.
        EXPECT_FALSE(probe.TryLock());
    }

    // Held by us, A is used as well; released, both are free once B's holder goes.
    GetAurenDeviceManager().FillUnitCombo(combo);
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{UnitText(a) + " - Used", UnitText(b) + " - Used"}));
    lock.Unlock();
    EXPECT_FALSE(lock.IsHeld());
    otherCopy.Unlock();
    GetAurenDeviceManager().FillUnitCombo(combo);
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{UnitText(a), UnitText(b)}));
}

TEST_F(DiscoveryTest, DeviceLockIsNotTriedForAPortThatWentAway)
{
    const std::string a = UnitName('A');
    SimUnit& u = AddUnit(1, a);
    Start();
    Run(1100);
    ASSERT_TRUE(AllFound());
    CAurenDevChecker* c = Checker(InName(1));

    u.device.Unplug();
    // Only the port list is refreshed. No scan runs, so the checker is still there as found and
    // has to notice by itself that its input is gone.
    GetMidiInDevices().Refresh();
    CMutexAurenDev lock;
    EXPECT_FALSE(TryDeviceLock(c, lock));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(std::string(lock.GetText()), "");   // not even renamed

    FakeUnitCombo combo;
    GetAurenDeviceManager().FillUnitCombo(combo);
    // A unit whose port went away cannot be locked, so it is listed like one that somebody else
    // holds.
    EXPECT_EQ(combo.Texts(), std::vector<std::string>{UnitText(a) + " - Used"});
}

// Only found units are listed; an item's data counts every checker.
TEST_F(DiscoveryTest, ListShowsFoundUnitsWithTheirCheckerPosition)
{
    SimFaults silent;
    silent.silent = true;
    AddUnit(1, UnitName('A'));
    AddUnit(2, UnitName('B'), silent);
    AddUnit(3, UnitName('C'));
    Start();
    Run(1100);
    ASSERT_TRUE(wnd->PumpUntil([] {
        return States() == std::vector<LONG>{DEVCHK_FOUND, DEVCHK_IDENTITY, DEVCHK_FOUND};
    }));
    FakeUnitCombo combo;
    GetAurenDeviceManager().FillUnitCombo(combo);
    EXPECT_EQ(combo.Texts(), (std::vector<std::string>{UnitText(UnitName('A')), UnitText(UnitName('C'))}));
    // B's checker takes position 1 without being listed, so C is list item 1 but has data 2. GetAt
    // needs the data, not the item's index.
    EXPECT_EQ(ItemData(combo), (std::vector<DWORD_PTR>{0, 2}));
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(GetAurenDeviceManager().GetAt(2), Checker(InName(3)));

    FakeUnitCombo empty;
    // Destroying the window deletes the checkers; the fill then leaves the combo empty with
    // nothing selected.
    wnd.reset();   // no checkers left
    GetAurenDeviceManager().FillUnitCombo(empty);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetCurSel(), -1);
}

// The refill selects the first item after item 0 (wrapping round to it) that
// begins with the selected text without " - Used", then with it; else item 0.
TEST_F(DiscoveryTest, RefillKeepsTheSelection)
{
    const std::string a = UnitName('A'), b = UnitName('B');
    AddUnit(1, a);
    AddUnit(2, b);
    AddUnit(3, a);   // a second unit of the same name
    Start();
    Run(1100);
    ASSERT_TRUE(AllFound());

    struct Case {
        const char* what;
        std::vector<std::string> before;
        int selected;
        bool bHeld;
        int expected;
        std::string expectedText;
    };
    const std::string ta = UnitText(a), tb = UnitText(b), used = " - Used";
    // The refilled list is A, B, A. With A selected, the search passes B at 1 and stops at 2, the
    // second A. "x" only moves the used B to position 1. The bare "Ostrel (" begins each item, so
    // the first one searched, item 1, wins.
    const std::vector<Case> cases = {
        {"nothing selected", {ta, tb}, -1, false, 0, ta},
        {"search starts after item 0", {ta}, 0, false, 2, ta},
        {"used unit now free", {"x", tb + used}, 1, false, 1, tb},
        {"free unit now used", {tb}, 0, true, 1, tb + used},
        {"unit gone", {"Ostrel (QQQQQQQ)"}, 0, false, 0, ta},
        {"prefix of an item", {"Ostrel ("}, 0, false, 1, tb},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Made anew for each case, so a lock taken for one case does not carry over into the next.
        LMutexGlobal holder(LockName(b).c_str());
        if (k.bHeld) {
            ASSERT_TRUE(holder.TryLock());
        }
        FakeUnitCombo combo;
        for (const std::string& t : k.before)
            combo.AddString(t.c_str());
        combo.SetCurSel(k.selected);
        GetAurenDeviceManager().FillUnitCombo(combo);
        EXPECT_EQ(combo.GetCount(), 3);
        EXPECT_EQ(combo.GetCurSel(), k.expected);
        EXPECT_EQ(combo.SelectedText(), k.expectedText);
    }
}
