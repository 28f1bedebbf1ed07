/*
 * Checks a seeded random generator, interlocked counters, the per-thread error code, big-endian
 * loads and stores, and a task allocator against fixed expected values. Each test sets up its own
 * starting state, so none relies on another having run.
 */
#include <xeport/byteorder.h>
#include <xeport/crtrand.h>
#include <xeport/interlocked.h>
#include <xeport/lasterror.h>
#include <xeport/taskmem.h>

#include <thread>

#include <gtest/gtest.h>

TEST(CrtRand, SameSequenceAsTheWindowsRunTime) {
    XeCrtSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected)
        EXPECT_EQ(XeCrtRand(), e);
    // Seeding with 1 again must restart the sequence, so 41 comes back rather than an eleventh
    // value.
    XeCrtSrand(1);
    EXPECT_EQ(XeCrtRand(), 41);
}

TEST(Interlocked, ResultsAreTheNewValuesAndReadNegative) {
    LONG v = 0;
    EXPECT_EQ(InterlockedIncrement(&v), 1);
    EXPECT_EQ(InterlockedDecrement(&v), 0);
    EXPECT_EQ(InterlockedDecrement(&v), -1);
    // From here on the result is the value held before the call, whereas increment and decrement
    // return the new one.
    EXPECT_EQ(InterlockedExchange(&v, 7), -1);
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 7), 7);
    EXPECT_EQ(v, 9);
    // The comparand 7 does not match the 9 in v, so nothing is stored.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 9);
    EXPECT_EQ(v, 9);
}

TEST(LastError, IsPerThread) {
    SetLastError(ERROR_MORE_DATA);
    std::thread([] { EXPECT_EQ(GetLastError(), 0u); }).join();
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MORE_DATA);
}

TEST(ByteOrder, BigEndianLoadsAndStores) {
    unsigned char b[8];
    xeport::StoreBig32(b, 0x01020304u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(xeport::LoadBig32(b), 0x01020304u);
    xeport::StoreBig64(b, 0x1122334455667788ull);
    EXPECT_EQ(b[0], 0x11);
    EXPECT_EQ(xeport::LoadBig64(b), 0x1122334455667788ull);
    xeport::StoreBig16(b, 0xABCD);
    EXPECT_EQ(b[0], 0xAB);
    EXPECT_EQ(xeport::LoadBig16(b), 0xABCD);
}

TEST(TaskMem, ReallocKeepsContents) {
    auto* p = static_cast<char*>(CoTaskMemAlloc(4));
    ASSERT_NE(p, nullptr);
    p[0] = 'k';
    p = static_cast<char*>(CoTaskMemRealloc(p, 4096));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 'k');
    CoTaskMemFree(p);
    CoTaskMemFree(nullptr);
}
