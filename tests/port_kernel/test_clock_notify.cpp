/*
 * Registers a counting callback with the clock and checks how often pinning, advancing and
 * unpinning call it. The counter travels as an untyped context pointer, so it must outlive its
 * registration, and each test removes its listeners before returning.
 */
#include <xeport/clock.h>

#include <gtest/gtest.h>

namespace {

struct Counter {
    int calls = 0;
    uint64_t seen = 0;
};

void Count(void* context) {
    auto* c = (Counter*)context;
    ++c->calls;
    c->seen = xeport::ClockTickMs();
}

} // namespace

TEST(ClockListeners, AreToldWhenThePinnedClockMoves) {
    Counter c;
    const int id = xeport::ClockAddListener(Count, &c);
    ASSERT_NE(id, 0);
    xeport::ClockPin(1000, 0);
    EXPECT_EQ(c.calls, 1);
    xeport::ClockAdvance(250);
    EXPECT_EQ(c.calls, 2);
    EXPECT_EQ(c.seen, 1250u); // told after the move
    xeport::ClockUnpin();
    EXPECT_EQ(c.calls, 3);
    xeport::ClockAdvance(10); // unpinned: nothing moves, nobody is told
    EXPECT_EQ(c.calls, 3);
    xeport::ClockRemoveListener(id);
    xeport::ClockPin(1, 0);
    EXPECT_EQ(c.calls, 3);
    xeport::ClockUnpin();
}

TEST(ClockListeners, AreLimitedAndTheirSlotsReused) {
    Counter c;
    int ids[8];
    for (int& id : ids) {
        id = xeport::ClockAddListener(Count, &c);
        ASSERT_NE(id, 0);
    }
    EXPECT_EQ(xeport::ClockAddListener(Count, &c), 0);
    xeport::ClockRemoveListener(ids[3]);
    const int again = xeport::ClockAddListener(Count, &c);
    EXPECT_NE(again, 0);
    EXPECT_NE(again, ids[3]); // ids are not reused, slots are
    xeport::ClockPin(0, 0);
    // The same function and context registered eight times count as eight listeners, so one pin
    // makes eight calls.
    EXPECT_EQ(c.calls, 8);
    xeport::ClockUnpin();
    // ids[3] was removed already; as ids are not reused, passing it again cannot hit the listener
    // that took its slot.
    for (int id : ids) xeport::ClockRemoveListener(id);
    xeport::ClockRemoveListener(again);
}
