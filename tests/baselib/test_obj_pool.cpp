#include "Xe_BufferPool.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Xe_Sanitizer.h"

TEST(ObjBufPool, NameAndSizeRules) {
    const std::string forty(40, 'n');
    Xe_ObjBufPool longName(forty.c_str(), 10, 4);
    EXPECT_EQ(std::string(longName.m_szName), forty.substr(0, 31));
    EXPECT_EQ(longName.GetObjectSize(), 12);

    Xe_ObjBufPool noName(nullptr, 0, 4);
    EXPECT_STREQ(noName.m_szName, "");
    EXPECT_EQ(noName.GetObjectSize(), 32);

    Xe_ObjBufPool negative("Xe_Variant", -3, 4);
    EXPECT_STREQ(negative.m_szName, "Xe_Variant");
    EXPECT_EQ(negative.GetObjectSize(), 32);
}

TEST(ObjBufPool, SlotsAreZeroInANewBlockAndKeepTheirBytesWhenReused) {
    Xe_ObjBufPool pool("Probe", 24, 2); // 4 per block
    Xe_ObjBufData* a = pool.Alloc();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nRefs, 1);
    auto* bytes = static_cast<unsigned char*>(a->object());
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(bytes[i], 0);
    std::memset(bytes, 0x5a, 24);
    Xe_ObjBufData* keep = pool.Alloc(); // keeps the block alive
    ASSERT_EQ(a->Release(&pool), 0);
    pool.Free(a);
    Xe_ObjBufData* again = pool.Alloc();
    ASSERT_EQ(again, a);
    EXPECT_EQ(static_cast<unsigned char*>(again->object())[0], 0x5a);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(again->object()) % 16, 0u);
    again->Release(&pool);
    pool.Free(again);
    keep->Release(&pool);
    pool.Free(keep);
}

TEST(ObjBufPool, BlocksGrowAndEmptyBlocksGoBack) {
    Xe_ObjBufPool pool("Probe", 8, 2); // 4 per block
    std::vector<Xe_ObjBufData*> held;
    for (int i = 0; i < 9; ++i)
        held.push_back(pool.Alloc());
    int blocks = 0;
    for (auto* b = pool.m_pHead; b; b = b->pNext)
        ++blocks;
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(held[8]->pBlock, pool.m_pHead);
    for (auto* p : held) {
        p->Release(&pool);
        pool.Free(p);
    }
    ASSERT_NE(pool.m_pHead, nullptr);
    EXPECT_EQ(pool.m_pHead->pNext, nullptr);
    EXPECT_EQ(pool.m_pHead->nUsed, 0);
    // A second free of a slot is ignored.
    pool.Free(held[8]->pBlock == pool.m_pHead ? held[8] : held[0]);
    EXPECT_EQ(pool.m_pHead->nUsed, 0);
}

#ifdef XE_HAVE_ASAN
TEST(ObjBufPool, FreeObjectsArePoisoned) {
    Xe_ObjBufPool pool("Probe", 40, 2);
    Xe_ObjBufData* a = pool.Alloc();
    Xe_ObjBufData* b = pool.Alloc();
    EXPECT_FALSE(__asan_address_is_poisoned(static_cast<char*>(a->object()) + 39));
    a->Release(&pool);
    pool.Free(a);
    EXPECT_TRUE(__asan_address_is_poisoned(a->object()));
    EXPECT_FALSE(__asan_address_is_poisoned(&a->nRefs));
    b->Release(&pool);
    pool.Free(b);
}
#endif
