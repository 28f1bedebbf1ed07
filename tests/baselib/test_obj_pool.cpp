#include "XeBaseLib/Xe_BufferPool.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/Xe_Sanitizer.h"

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

TEST(ObjBufPool, SlotsAreZeroWhenNewAndWhenReused) {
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
    // Neither the old object nor the free link it held while free shows through.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(again->object())[i], 0) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(again->object()) % 16, 0u);
    EXPECT_EQ(sizeof(Xe_ObjBufData), 16u);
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

namespace {

int UsedSlots(const Xe_ObjBufPool& pool) {
    int used = 0;
    for (auto* b = pool.m_pHead; b; b = b->pNext) used += b->nUsed;
    return used;
}

Xe_ObjBufData* TakeCached(Xe_ObjBufPool& pool) { return pool.AllocCached(); }

void DropCached(Xe_ObjBufPool& pool, Xe_ObjBufData* p) {
    p->Release(&pool);
    pool.FreeCached(p);
}

} // namespace

TEST(ObjBufPool, CachedSlotsComeBackToTheSameThreadAndGoHomeWhenItEnds) {
    Xe_ObjBufPool pool("Cached", 24, 4);
    std::thread([&pool] {
        Xe_ObjBufData* a = TakeCached(pool);
        std::memset(a->object(), 0x77, 24);
        DropCached(pool, a);
        // Kept for this thread: still counted as used, retired and reused first.
        EXPECT_EQ(UsedSlots(pool), 1);
        EXPECT_EQ(a->nRefs, -1);
#ifdef XE_HAVE_ASAN
        EXPECT_TRUE(__asan_address_is_poisoned(a->object()));
#endif
        Xe_ObjBufData* again = TakeCached(pool);
        EXPECT_EQ(again, a);
        EXPECT_EQ(again->nRefs, 1);
        EXPECT_EQ(static_cast<unsigned char*>(again->object())[23], 0);
        // A second free is ignored here as in the pool.
        DropCached(pool, again);
        pool.FreeCached(again);
        // More than a cache holds: the older half goes back at once.
        std::vector<Xe_ObjBufData*> many;
        for (int i = 0; i < 100; ++i) many.push_back(TakeCached(pool));
        for (auto* p : many) DropCached(pool, p);
        EXPECT_LT(UsedSlots(pool), 40);
    }).join();
    EXPECT_EQ(UsedSlots(pool), 0) << "a thread's cached slots go back when it ends";
}

TEST(ObjBufPool, APoolThatGoesForgetsWhatThreadsKeptOfIt) {
    // A thread keeps slots of a pool that is then freed, destroyed and replaced by
    // another pool at the same address; none of the old slots is handed out again.
    alignas(Xe_ObjBufPool) unsigned char place[sizeof(Xe_ObjBufPool)];
    std::mutex step;
    std::condition_variable cv;
    int phase = 0;
    std::thread keeper([&] {
        auto* first = ::new (place) Xe_ObjBufPool("First", 16, 4);
        Xe_ObjBufData* a = TakeCached(*first);
        DropCached(*first, a);
        {
            std::unique_lock<std::mutex> l(step);
            phase = 1;
            cv.notify_all();
            cv.wait(l, [&] { return phase == 2; });
        }
        // The pool at this address is another one now.
        auto* second = std::launder(reinterpret_cast<Xe_ObjBufPool*>(place));
        Xe_ObjBufData* b = TakeCached(*second);
        EXPECT_EQ(b->pBlock, second->m_pHead);
        EXPECT_EQ(UsedSlots(*second), 1);
        DropCached(*second, b);
        // The same pool after FreeAll: its kept slots are forgotten as well.
        second->FreeAll();
        Xe_ObjBufData* c = TakeCached(*second);
        EXPECT_EQ(c->pBlock, second->m_pHead);
        DropCached(*second, c);
        std::lock_guard<std::mutex> l(step);
        phase = 3;
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> l(step);
        cv.wait(l, [&] { return phase == 1; });
        auto* first = std::launder(reinterpret_cast<Xe_ObjBufPool*>(place));
        first->~Xe_ObjBufPool();
        ::new (place) Xe_ObjBufPool("Second", 16, 4);
        phase = 2;
        cv.notify_all();
        cv.wait(l, [&] { return phase == 3; });
    }
    keeper.join();
    std::launder(reinterpret_cast<Xe_ObjBufPool*>(place))->~Xe_ObjBufPool();
}
