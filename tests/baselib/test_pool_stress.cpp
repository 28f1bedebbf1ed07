#include "XeBaseLib/Xe_BufferPool.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Eight threads allocate, fill, share and free buffers of every size class and a few
// large ones; a buffer handed to two owners at once, or freed twice, shows up as a
// wrong fill byte or a sanitizer report.
TEST(PoolStress, EightThreadsAllocateShareAndFree) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    std::vector<Xe_BufferData*> shared(kThreads, nullptr);
    std::vector<std::thread> threads;
    std::atomic<int> errors{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            uint32_t seed = 0x9e3779b9u * (uint32_t)(t + 1);
            auto next = [&] {
                seed ^= seed << 13;
                seed ^= seed >> 17;
                seed ^= seed << 5;
                return seed;
            };
            std::vector<Xe_BufferData*> mine;
            std::vector<Xe_BufferData*> sharedMine;
            for (int r = 0; r < kRounds; ++r) {
                const int len = (next() % 64 == 0) ? 8193 + (int)(next() % 9000)
                                                   : 1 + (int)(next() % 8192);
                Xe_BufferData* p = Xe_BufferPool::AllocBuffer(len);
                if (!p) {
                    ++errors;
                    continue;
                }
                std::memset(p->data(), (unsigned char)t, (size_t)len);
                mine.push_back(p);
                if (mine.size() > 64 || next() % 3 == 0) {
                    const size_t k = next() % mine.size();
                    Xe_BufferData* q = mine[k];
                    mine[k] = mine.back();
                    mine.pop_back();
                    for (int i = 0; i < q->nDataLength; ++i)
                        if (q->data()[i] != (unsigned char)t) {
                            ++errors;
                            break;
                        }
                    if (q->Release() <= 0)
                        Xe_BufferPool::FreeBuffer(q);
                }
                // Share a buffer with the next thread: both hold a reference and
                // whoever drops the last one frees it.
                if (r % 31 == 0) {
                    Xe_BufferData* s = Xe_BufferPool::AllocBuffer(48);
                    s->AddRef();
                    sharedMine.push_back(s);
                    Xe_BufferData* old = __atomic_exchange_n(
                        &shared[(size_t)((t + 1) % kThreads)], s, __ATOMIC_ACQ_REL);
                    if (old && old->Release() <= 0)
                        Xe_BufferPool::FreeBuffer(old);
                }
            }
            for (auto* q : sharedMine)
                if (q->Release() <= 0)
                    Xe_BufferPool::FreeBuffer(q);
            for (auto* q : mine)
                if (q->Release() <= 0)
                    Xe_BufferPool::FreeBuffer(q);
        });
    }
    for (auto& th : threads)
        th.join();
    for (auto* s : shared)
        if (s && s->Release() <= 0)
            Xe_BufferPool::FreeBuffer(s);
    EXPECT_EQ(errors.load(), 0);
}

TEST(PoolStress, EightThreadsShareOneObjectPool) {
    Xe_ObjBufPool pool("Stress", 40, 8); // small blocks: many openings and returns
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::vector<Xe_ObjBufData*> mine;
            for (int r = 0; r < 5000; ++r) {
                Xe_ObjBufData* p = pool.Alloc();
                std::memset(p->object(), t + 1, 40);
                mine.push_back(p);
                if (mine.size() > 20 || r % 2) {
                    Xe_ObjBufData* q = mine[(size_t)r % mine.size()];
                    mine[(size_t)r % mine.size()] = mine.back();
                    mine.pop_back();
                    if (static_cast<unsigned char*>(q->object())[39] != t + 1)
                        ++errors;
                    if (q->Release(&pool) <= 0)
                        pool.Free(q);
                }
            }
            for (auto* q : mine)
                if (q->Release(&pool) <= 0)
                    pool.Free(q);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(errors.load(), 0);
    ASSERT_NE(pool.m_pHead, nullptr);
    EXPECT_EQ(pool.m_pHead->pNext, nullptr) << "every block but the last went back";
    EXPECT_EQ(pool.m_pHead->nUsed, 0);
}

// Buffers freed on a thread stay with it for its next allocations, and go back to
// their blocks when it ends: a thread that only frees (what another allocated) and
// then ends leaves every slot free for reuse, each reused buffer whole.
TEST(PoolStress, ThreadsThatFreeWhatOthersAllocatedAndEnd) {
    for (int round = 0; round < 6; ++round) {
        std::vector<Xe_BufferData*> made;
        for (int i = 0; i < 3000; ++i) {
            const int len = 16 << (i % 10);
            Xe_BufferData* p = Xe_BufferPool::AllocBuffer(len);
            ASSERT_NE(p, nullptr);
            std::memset(p->data(), 0x5A, (size_t)len);
            made.push_back(p);
        }
        std::thread([&] {
            for (Xe_BufferData* p : made) {
                if (p->Release() <= 0)
                    Xe_BufferPool::FreeBuffer(p);
                // A second free of the same buffer is ignored, cached or not.
                Xe_BufferPool::FreeBuffer(p);
            }
        }).join();
        for (int i = 0; i < 3000; ++i) {
            const int len = 16 << (i % 10);
            Xe_BufferData* p = Xe_BufferPool::AllocBuffer(len);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->nRefs, 1);
            EXPECT_EQ(p->nAllocLength, len);
            EXPECT_EQ(p->nDataLength, len);
            std::memset(p->data(), 0xA5, (size_t)len);
            made[(size_t)i] = p;
        }
        for (Xe_BufferData* p : made) {
            p->Release();
            Xe_BufferPool::FreeBuffer(p);
        }
    }
}

// Objects of one pool made on one thread's cache, handed to the next thread, often
// still held by their maker too, and dropped by whichever holder lets go last: the
// drop without a locked instruction must still free each object exactly once, every
// object taken must read zero, and when the threads end their caches give back
// every slot.
TEST(PoolStress, CachedObjectsCrossThreadsAndGoHomeWithThem) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    constexpr int kBytes = 40;
    Xe_ObjBufPool pool("CrossThreads", kBytes, 16);
    std::vector<Xe_ObjBufData*> inbox(kThreads, nullptr);
    std::atomic<int> errors{0};
    auto drop = [&](Xe_ObjBufData* p) {
        if (p->Release(&pool) <= 0)
            pool.FreeCached(p);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto mark = (unsigned char)(t + 1);
            std::vector<Xe_ObjBufData*> kept;
            for (int r = 0; r < kRounds; ++r) {
                Xe_ObjBufData* p = pool.AllocCached();
                ASSERT_NE(p, nullptr);
                auto* bytes = static_cast<unsigned char*>(p->object());
                for (int i = 0; i < kBytes; ++i)
                    if (bytes[i] != 0)
                        ++errors;
                std::memset(bytes, mark, kBytes);
                if (r % 3 == 0) {
                    p->AddRef(&pool);
                    kept.push_back(p);
                }
                // What the previous thread made.
                Xe_ObjBufData* got = __atomic_exchange_n(&inbox[(size_t)((t + 1) % kThreads)], p,
                                                         __ATOMIC_ACQ_REL);
                (void)got;
                Xe_ObjBufData* mineIn = __atomic_exchange_n(&inbox[(size_t)t], nullptr, __ATOMIC_ACQ_REL);
                if (mineIn) {
                    const auto from = (unsigned char)((t + kThreads - 1) % kThreads + 1);
                    const auto* in = static_cast<const unsigned char*>(mineIn->object());
                    for (int i = 0; i < kBytes; ++i)
                        if (in[i] != from)
                            ++errors;
                    drop(mineIn);
                }
                if (got) {
                    // Our own earlier object was not picked up: it is ours to drop.
                    drop(got);
                }
                if (kept.size() > 24) {
                    for (Xe_ObjBufData* k : kept)
                        drop(k);
                    kept.clear();
                }
            }
            for (Xe_ObjBufData* k : kept)
                drop(k);
        });
    for (auto& th : threads)
        th.join();
    for (Xe_ObjBufData* p : inbox)
        if (p && p->Release(&pool) <= 0)
            pool.Free(p);
    EXPECT_EQ(errors.load(), 0);
    int used = 0;
    for (auto* b = pool.m_pHead; b; b = b->pNext)
        used += b->nUsed;
    EXPECT_EQ(used, 0) << "the threads' cached slots went back when they ended";
}
