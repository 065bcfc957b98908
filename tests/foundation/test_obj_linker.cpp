/*
 * Checks an intrusive list, where the links live in the elements and an anchor holds head, tail
 * and a walk cursor. Names and TailName follow the two ends separately, so a chain that is right
 * but has a stale tail still shows up. WalkAll visits the elements and lets each run its own
 * callback, which may change the list in mid-walk. The tests add, move and remove stack objects
 * and compare the resulting orders as strings of one-letter names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/LObjLinker.h"

namespace {

// An element without onVisit is merely recorded by WalkAll; tests set it to change the list during
// the visit.
struct Item : LObjLinker<Item> {
    explicit Item(char n) : name(n) {}
    char name;
    std::function<void(Item*)> onVisit;
};

std::string Names(const LObjLinkerAnchor& list)
{
    std::string s;
    // Bounded: a list with a cycle reads as a long name instead of hanging.
    for (LObjLinkerNode* p = list.GetHead(); p && s.size() < 64; p = p->GetNext())
        s += LObjLinker<Item>::FromNode(p)->name;
    return s;
}

char TailName(const LObjLinkerAnchor& list)
{
    LObjLinkerNode* t = list.GetTail();
    return t ? LObjLinker<Item>::FromNode(t)->name : '-';
}

// Walks the way every list owner does and records the visit order.
std::string WalkAll(LObjLinkerAnchor& list)
{
    std::string visited;
    list.Walk<Item>([&](Item* item) {
        // Recorded before the callback runs, so an element that removes itself still counts as
        // visited.
        visited += item->name;
        if (item->onVisit)
            item->onVisit(item);
    });
    // A finished walk must leave no cursor behind, even when callbacks removed elements.
    EXPECT_EQ(list.GetCursor(), nullptr);
    return visited;
}

TEST(ObjLinker, AddAndRemoveKeepHeadAndTail)
{
    LObjLinkerAnchor list;
    Item a('A'), b('B'), c('C');
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_FALSE(a.IsLinked());

    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    EXPECT_EQ(Names(list), "ABC");
    EXPECT_EQ(TailName(list), 'C');
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(b.GetList(), &list);

    list.Remove(&c);  // the last one: tail moves back
    EXPECT_EQ(Names(list), "AB");
    EXPECT_EQ(TailName(list), 'B');
    EXPECT_FALSE(c.IsLinked());

    list.Remove(&a);  // the first one
    EXPECT_EQ(Names(list), "B");
    EXPECT_EQ(TailName(list), 'B');

    list.Remove(&b);  // the only one
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);

    list.Remove(&b);  // in no list: nothing happens
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ObjLinker, AddTailMovesWithinAndBetweenLists)
{
    LObjLinkerAnchor one, two;
    Item a('A'), b('B'), c('C');

    one.AddTail(&a);
    // Adding a linked element unlinks it first; without that, A would become its own successor.
    one.AddTail(&a);  // the only element: removed and linked again
    EXPECT_EQ(Names(one), "A");
    EXPECT_EQ(TailName(one), 'A');

    one.AddTail(&b);
    one.AddTail(&c);
    one.AddTail(&a);  // to the end
    EXPECT_EQ(Names(one), "BCA");
    EXPECT_EQ(TailName(one), 'A');

    two.AddTail(&c);  // moves from one to two
    EXPECT_EQ(Names(one), "BA");
    EXPECT_EQ(TailName(one), 'A');
    EXPECT_EQ(Names(two), "C");
    EXPECT_EQ(c.GetList(), &two);

    // A is the tail of one, so that list has to fall back to B while two gains a new tail.
    two.AddTail(&a);  // the old tail leaves: the old list's tail is right
    EXPECT_EQ(Names(one), "B");
    EXPECT_EQ(TailName(one), 'B');
    EXPECT_EQ(Names(two), "CA");

    // Remove acts only on the list that holds the node, so a call on the wrong anchor cannot
    // damage either one.
    two.Remove(&b);  // b is in another list: nothing changes
    EXPECT_EQ(Names(one), "B");
    EXPECT_EQ(Names(two), "CA");
    EXPECT_EQ(b.GetList(), &one);
}

TEST(ObjLinker, AddHead)
{
    LObjLinkerAnchor list;
    Item a('A'), b('B'), c('C');
    list.AddHead(&a);
    EXPECT_EQ(Names(list), "A");
    EXPECT_EQ(TailName(list), 'A');
    list.AddHead(&b);
    list.AddTail(&c);
    EXPECT_EQ(Names(list), "BAC");
    EXPECT_EQ(TailName(list), 'C');

    // A node that is already linked moves to the front (no cycle), from
    // this list or another, and the tail stays right.
    struct Case {
        const char* what;
        char moved;
        const char* names;
        char tail;
    };
    // The rows build on each other, starting from BAC. Moving C gives CBA and shifts the tail to
    // A, moving C again changes nothing, and moving B gives BCA. Reordering the rows would need
    // new expected values.
    const Case cases[] = {
        {"the tail", 'C', "CBA", 'A'},
        {"the head itself", 'C', "CBA", 'A'},
        {"a middle node", 'B', "BCA", 'A'},
    };
    // In letter order, since the loop below finds the node by its distance from 'A'.
    Item* items[] = {&a, &b, &c};
    for (const Case& k : cases) {
        Item* node = items[k.moved - 'A'];
        list.AddHead(node);
        EXPECT_EQ(Names(list), k.names) << k.what;
        EXPECT_EQ(TailName(list), k.tail) << k.what;
    }
    LObjLinkerAnchor other;
    other.AddHead(&a);
    EXPECT_EQ(Names(list), "BC");
    EXPECT_EQ(TailName(list), 'C');
    EXPECT_EQ(Names(other), "A");
    EXPECT_EQ(a.GetList(), &other);
}

TEST(ObjLinker, WalkToleratesChangesDuringVisits)
{
    struct Case {
        const char* what;
        std::function<void(LObjLinkerAnchor&, Item&, Item&, Item&, Item&)> setup;
        const char* visited;
        const char* after;
    };
    // The expected orders show that the next element is chosen before the callback runs. That is
    // why D is missed when C, the last, appends it, but visited when A does. Removing the chosen
    // element must move the cursor on: when A removes B, the walk goes to C, and when A removes C
    // and then B, it ends. B moved behind C is met a second time, giving ABCB.
    const std::vector<Case> cases = {
        {"plain walk", [](LObjLinkerAnchor&, Item&, Item&, Item&, Item&) {}, "ABC", "ABC"},
        {"B removes itself",
         [](LObjLinkerAnchor& l, Item&, Item& b, Item&, Item&) {
             b.onVisit = [&l](Item* self) { l.Remove(self); };
         },
         "ABC", "AC"},
        {"A removes B",
         [](LObjLinkerAnchor& l, Item& a, Item& b, Item&, Item&) {
             a.onVisit = [&l, &b](Item*) { l.Remove(&b); };
         },
         "AC", "AC"},
        {"A appends D",
         [](LObjLinkerAnchor& l, Item& a, Item&, Item&, Item& d) {
             a.onVisit = [&l, &d](Item*) { l.AddTail(&d); };
         },
         "ABCD", "ABCD"},
        {"C, the last, appends D: not visited in this walk",
         [](LObjLinkerAnchor& l, Item&, Item&, Item& c, Item& d) {
             c.onVisit = [&l, &d](Item*) { l.AddTail(&d); };
         },
         "ABC", "ABCD"},
        {"C removes itself at the end",
         [](LObjLinkerAnchor& l, Item&, Item&, Item& c, Item&) {
             c.onVisit = [&l](Item* self) { l.Remove(self); };
         },
         "ABC", "AB"},
        {"every element removes itself",
         [](LObjLinkerAnchor& l, Item& a, Item& b, Item& c, Item&) {
             for (Item* i : {&a, &b, &c})
                 i->onVisit = [&l](Item* self) { l.Remove(self); };
         },
         "ABC", ""},
        {"B moves itself to the end",
         [](LObjLinkerAnchor& l, Item&, Item& b, Item&, Item&) {
             b.onVisit = [&l](Item* self) {
                 self->onVisit = nullptr;
                 l.AddTail(self);
             };
         },
         "ABCB", "ACB"},
        {"A removes B and C",
         [](LObjLinkerAnchor& l, Item& a, Item& b, Item& c, Item&) {
             a.onVisit = [&l, &b, &c](Item*) {
                 l.Remove(&c);
                 l.Remove(&b);
             };
         },
         "A", "A"},
        {"B removes A behind the cursor",
         [](LObjLinkerAnchor& l, Item& a, Item& b, Item&, Item&) {
             b.onVisit = [&l, &a](Item*) { l.Remove(&a); };
         },
         "ABC", "BC"},
    };
    for (const Case& c : cases) {
        LObjLinkerAnchor list;
        // D starts outside the list and joins only if a callback adds it.
        Item a('A'), b('B'), cc('C'), d('D');
        list.AddTail(&a);
        list.AddTail(&b);
        list.AddTail(&cc);
        c.setup(list, a, b, cc, d);
        EXPECT_EQ(WalkAll(list), c.visited) << c.what;
        EXPECT_EQ(Names(list), c.after) << c.what;
        const std::string after = c.after;
        // The last letter of the expected order is the tail; the empty case is split off because
        // back() needs a non-empty string.
        EXPECT_EQ(TailName(list), after.empty() ? '-' : after.back()) << c.what;
    }
}

TEST(ObjLinker, EmptyWalkAndRemoveAll)
{
    LObjLinkerAnchor list;
    EXPECT_EQ(WalkAll(list), "");
    Item a('A'), b('B');
    list.AddTail(&a);
    list.AddTail(&b);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_FALSE(a.IsLinked());
    EXPECT_FALSE(b.IsLinked());
    // RemoveAll also resets the elements, so B can be linked again.
    list.AddTail(&b);
    EXPECT_EQ(Names(list), "B");
}

// A class in two lists at once.
struct Multi;
// Each list needs its own link, and a class cannot name the same direct base twice. These two
// types give Multi one separate link for each list.
struct InFirst : LObjLinker<InFirst> {};
struct InSecond : LObjLinker<InSecond> {};
struct Multi : InFirst, InSecond {
    explicit Multi(int v) : value(v) {}
    int value;
};

TEST(ObjLinker, OneObjectInTwoLists)
{
    LObjLinkerAnchor first, second;
    Multi x(1), y(2);
    // The cast picks which of the two links is used; a plain Multi pointer would be ambiguous.
    first.AddTail(static_cast<LObjLinker<InFirst>*>(&x));
    first.AddTail(static_cast<LObjLinker<InFirst>*>(&y));
    second.AddTail(static_cast<LObjLinker<InSecond>*>(&y));
    second.AddTail(static_cast<LObjLinker<InSecond>*>(&x));

    std::vector<int> order;
    // The walk yields the InSecond part, and casting down to Multi is valid because only Multi
    // objects were added.
    second.Walk<InSecond>([&](InSecond* s) { order.push_back(static_cast<Multi*>(s)->value); });
    EXPECT_EQ(order, (std::vector<int>{2, 1}));

    // Only the first link of y is undone, so y stays in second.
    first.Remove(static_cast<LObjLinker<InFirst>*>(&y));
    EXPECT_EQ(first.GetCount(), 1);
    EXPECT_EQ(second.GetCount(), 2);
}

}  // namespace
