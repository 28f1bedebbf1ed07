// XE_ASSERT: checked in debug builds, where a broken invariant stops the process at
// the spot; compiled but never evaluated in release builds.
#include <gtest/gtest.h>

#include <xeport/assert.h>
#include <xeport/critsec.h>

namespace {

int g_evaluated = 0;

bool Counted(bool value) {
    ++g_evaluated;
    return value;
}

TEST(Assert, HoldingInvariantsPassQuietly) {
    g_evaluated = 0;
    XE_ASSERT(Counted(true));
#if XE_ASSERTS
    EXPECT_EQ(1, g_evaluated);
#else
    EXPECT_EQ(0, g_evaluated);
#endif
}

#if XE_ASSERTS
TEST(AssertDeathTest, ABrokenInvariantNamesItselfAndStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(XE_ASSERT(Counted(false)), "test_assert.cpp:[0-9]+: invariant broken: Counted\\(false\\)");
}

TEST(AssertDeathTest, LeavingASectionNotHeldStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EXPECT_DEATH(LeaveCriticalSection(&cs), "invariant broken");
    DeleteCriticalSection(&cs);
}
#else
TEST(Assert, ABrokenInvariantIsNotEvaluatedInRelease) {
    g_evaluated = 0;
    XE_ASSERT(Counted(false));
    EXPECT_EQ(0, g_evaluated);
}
#endif

} // namespace
