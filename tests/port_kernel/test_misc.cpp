#include <xeport/byteorder.h>
#include <xeport/crtrand.h>
#include <xeport/interlocked.h>
#include <xeport/lasterror.h>
#include <xeport/taskmem.h>
#include <xeport/virtualmem.h>

#include <thread>

#include <gtest/gtest.h>

TEST(CrtRand, SameSequenceAsTheWindowsRunTime) {
    XeCrtSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected)
        EXPECT_EQ(XeCrtRand(), e);
    XeCrtSrand(1);
    EXPECT_EQ(XeCrtRand(), 41);
}

TEST(Interlocked, ResultsAreTheNewValuesAndReadNegative) {
    LONG v = 0;
    EXPECT_EQ(InterlockedIncrement(&v), 1);
    EXPECT_EQ(InterlockedDecrement(&v), 0);
    EXPECT_EQ(InterlockedDecrement(&v), -1);
    EXPECT_EQ(InterlockedExchange(&v, 7), -1);
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 7), 7);
    EXPECT_EQ(v, 9);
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

TEST(VirtualMem, BlocksAreZeroAlignedAndReleasedOnce) {
    const SIZE_T large = GetLargePageMinimum();
    ASSERT_GE(large, (SIZE_T)4096);
    struct Case {
        SIZE_T bytes;
        DWORD type;
        SIZE_T align;
    };
    for (const Case& c : {Case{100, MEM_COMMIT | MEM_RESERVE, 4096},
                          Case{2 * large, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, large}}) {
        auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, c.bytes, c.type, PAGE_READWRITE));
        ASSERT_NE(p, nullptr) << c.bytes;
        EXPECT_EQ((uintptr_t)p % c.align, 0u) << c.bytes;
        bool zero = true;
        for (SIZE_T i = 0; i < c.bytes; i += 997) zero = zero && p[i] == 0;
        EXPECT_TRUE(zero && p[c.bytes - 1] == 0) << c.bytes;
        p[0] = p[c.bytes - 1] = 1;
        EXPECT_FALSE(VirtualFree(p, c.bytes, MEM_RELEASE)); // MEM_RELEASE takes no size
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
        EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ADDRESS);
    }
}

TEST(VirtualMem, UnsupportedRequestsAreRefused) {
    int here = 0;
    struct Case {
        LPVOID address;
        SIZE_T bytes;
        DWORD type;
        DWORD protect;
    };
    const Case cases[] = {
        {nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},
        {&here, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},
        {nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},
        {nullptr, 4096, MEM_COMMIT | MEM_RESERVE, 0x02},
        {nullptr, GetLargePageMinimum() + 4096, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, PAGE_READWRITE},
        {nullptr, (SIZE_T)-1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(VirtualAlloc(c.address, c.bytes, c.type, c.protect), nullptr) << c.bytes;
        EXPECT_NE(GetLastError(), 0u) << c.bytes;
    }
    EXPECT_FALSE(VirtualFree(&here, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(nullptr, 0, MEM_RELEASE));
}
