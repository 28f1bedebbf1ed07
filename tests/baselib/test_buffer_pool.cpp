/*
 * Exercises the pooled allocator behind the reference-counted byte buffers: how a requested length
 * becomes a capacity, how blocks of slots are chained, opened, reused and given back, and which
 * frees are ignored. Tests that count blocks build a pool of their own through a probe subclass,
 * so their numbers do not depend on other tests. The static AllocBuffer and FreeBuffer pair is
 * checked apart from that. A buffer goes back in two steps: Release drops the count and reports
 * what is left, and at zero the holder hands the buffer to the pool. The last two tests are built
 * only where the address sanitizer can be asked about poisoned bytes.
 */
#include "XeBaseLib/Xe_BufferPool.h"

#include <vector>

#include <gtest/gtest.h>

#include "baselib/Xe_Sanitizer.h"

namespace {

// Gives the tests a view of a pool's chain of blocks.
class PoolProbe : public Xe_BufferPool {
public:
    using Xe_BufferPool::Xe_BufferPool;
    using Xe_BufferPool::GetFreeDataBlock;
    using Xe_BufferPool::GetLastDataBlock;

    // Walks back through pPrev from the block GetLastDataBlock returns. A pool without blocks
    // gives null, which makes Blocks count 0.
    Xe_Plexus* Head() const {
        Xe_Plexus* b = GetLastDataBlock();
        while (b && b->pPrev)
            b = b->pPrev;
        return b;
    }
    int Blocks() const {
        int n = 0;
        for (Xe_Plexus* b = Head(); b; b = b->pNext)
            ++n;
        return n;
    }
};

// Release only counts; it does not return the slot, so Free must follow. If other references
// remain, the assertion leaves this helper before Free, and the buffer stays allocated.
void Drop(Xe_BufferPool& pool, Xe_BufferData* p) {
    ASSERT_EQ(p->Release(), 0);
    pool.Free(p);
}

} // namespace

// In these rows, lengths up to 8192 round up to a power of two, at least 16: 33 gives 64 and 100
// gives 128. From 8193 to 16384 the capacity is 32768. Beyond that it is twice the length less
// one: 2 * 40000 - 1 = 79999. The data length keeps the requested value, even -5.
TEST(BufferPool, AllocBufferCapacityRules) {
    struct Case {
        int length;
        int capacity;
    } cases[] = {
        {1, 16},        {16, 16},       {17, 32},       {33, 64},      {100, 128},
        {8192, 8192},   {8193, 32768},  {16384, 32768}, {16385, 32769}, {40000, 79999},
        {0, 16},        {-5, 16},
    };
    for (const Case& c : cases) {
        Xe_BufferData* p = Xe_BufferPool::AllocBuffer(c.length);
        ASSERT_NE(p, nullptr) << c.length;
        EXPECT_EQ(p->nAllocLength, c.capacity) << c.length;
        EXPECT_EQ(p->nDataLength, c.length) << c.length;
        EXPECT_EQ(p->nRefs, 1) << c.length;
        // The capacity and four spare bytes are all writable.
        p->data()[0] = 1;
        p->data()[p->nAllocLength + 3] = 2;
        ASSERT_EQ(p->Release(), 0);
        Xe_BufferPool::FreeBuffer(p);
    }
}

// The group is not the capacity. Above 8192 it goes up in steps of 8192: 16385 gives 3 * 8192 =
// 24576, and 100000 gives 13 * 8192 = 106496. A length of 0 has group 0, though AllocBuffer gives
// it 16 bytes.
TEST(BufferPool, BufferGroups) {
    struct Case {
        int length;
        unsigned group;
    } cases[] = {{0, 0},        {-5, 16},       {1, 16},         {16, 16},
                 {17, 32},      {4097, 8192},   {8192, 8192},    {8193, 16384},
                 {16384, 16384}, {16385, 24576}, {100000, 106496}};
    for (const Case& c : cases)
        EXPECT_EQ(Xe_BufferPool::GetBufferGroup(c.length), c.group) << c.length;
}

TEST(BufferPool, ConstructorRounding) {
    // A size of 0 falls back to 64, and 10 is rounded up to 12. The second argument is half the
    // number of buffers in a block, so 10 means twenty.
    PoolProbe p0(0, 10);
    EXPECT_EQ(p0.GetAllocSize(), 64u);
    PoolProbe p10(10, 10);
    EXPECT_EQ(p10.GetAllocSize(), 12u);
    // Twenty buffers per block: the 21st opens a second block.
    std::vector<Xe_BufferData*> held;
    for (int i = 0; i < 20; ++i)
        held.push_back(p0.Alloc());
    EXPECT_EQ(p0.Blocks(), 1);
    held.push_back(p0.Alloc());
    EXPECT_EQ(p0.Blocks(), 2);
    for (auto* b : held)
        Drop(p0, b);
    // With all 21 buffers returned, one block has been released and the other stays for later use.
    EXPECT_EQ(p0.Blocks(), 1);
}

TEST(BufferPool, NothingIsAllocatedBeforeTheFirstAlloc) {
    PoolProbe pool(16, 256);
    EXPECT_EQ(pool.Blocks(), 0);
    EXPECT_EQ(pool.GetFreeDataBlock(), nullptr);
}

TEST(BufferPool, SecondBlockOpensInFrontAndGoesBackWhenEmpty) {
    PoolProbe pool(16, 256);
    std::vector<Xe_BufferData*> first;
    // 2 * 256 buffers fill the first block exactly, so no free slot is left and the next Alloc has
    // to open another block.
    for (int i = 0; i < 512; ++i)
        first.push_back(pool.Alloc());
    ASSERT_EQ(pool.Blocks(), 1);
    Xe_BufferPool::Xe_Plexus* firstBlock = pool.Head();
    EXPECT_EQ(firstBlock->nUsed, 512);
    EXPECT_EQ(pool.GetFreeDataBlock(), nullptr);

    Xe_BufferData* extra = pool.Alloc();
    ASSERT_EQ(pool.Blocks(), 2);
    EXPECT_EQ(extra->pBlock, pool.Head()) << "the new block goes in front of the chain";
    EXPECT_EQ(pool.GetLastDataBlock(), firstBlock);

    // This is the sole buffer in its block, so freeing it empties the block. The first block still
    // holds its 512.
    Drop(pool, extra);
    EXPECT_EQ(pool.Blocks(), 1) << "an emptied block goes back to the system";
    EXPECT_EQ(pool.Head(), firstBlock);

    for (auto* b : first)
        Drop(pool, b);
    ASSERT_EQ(pool.Blocks(), 1) << "a pool keeps its only block";
    EXPECT_EQ(pool.Head()->nUsed, 0);
}

TEST(BufferPool, FreeFromAFullBlockMovesItToTheHeadAndReusesTheSlot) {
    PoolProbe pool(16, 4); // 8 per block
    std::vector<Xe_BufferData*> held;
    for (int i = 0; i < 16; ++i)
        held.push_back(pool.Alloc());
    ASSERT_EQ(pool.Blocks(), 2);
    Xe_BufferPool::Xe_Plexus* older = pool.GetLastDataBlock();
    ASSERT_NE(older, pool.Head());

    // Both blocks are full and none is current; freeing into the older one brings it
    // to the head and makes it current.
    Xe_BufferData* victim = held[3];
    // The first eight buffers came from the first block, so index 3 lies in the older one, at the
    // tail of the chain.
    ASSERT_EQ(victim->pBlock, older);
    Drop(pool, victim);
    EXPECT_EQ(pool.Head(), older);
    // Had the older block not become current, this call would have found no free slot and opened a
    // third block.
    Xe_BufferData* again = pool.Alloc();
    EXPECT_EQ(again, victim) << "the freed slot is reused";
    EXPECT_EQ(pool.Blocks(), 2) << "no new block was made";
    held[3] = again;
    for (auto* b : held)
        Drop(pool, b);
    EXPECT_EQ(pool.Blocks(), 1);
}

TEST(BufferPool, DoubleFreeIsHarmless) {
    PoolProbe pool(32, 4);
    Xe_BufferData* a = pool.Alloc();
    Xe_BufferData* b = pool.Alloc();
    Drop(pool, a);
    // A free slot carries -1 in its count, and that mark is how a repeated Free can be told from a
    // first one.
    ASSERT_EQ(a->nRefs, -1);
    pool.Free(a); // already free: marked, never pushed twice
    Xe_BufferPool::FreeBuffer(nullptr);
    pool.Free(nullptr);
    EXPECT_EQ(pool.Head()->nUsed, 1);

    // If the slot of a had been put on the free list twice, these two calls would return the same
    // address. In the end b, c and d are in use, hence 3.
    Xe_BufferData* c = pool.Alloc();
    Xe_BufferData* d = pool.Alloc();
    EXPECT_NE(c, d) << "the free list was not corrupted";
    EXPECT_NE(c, b);
    EXPECT_NE(d, b);
    EXPECT_EQ(pool.Head()->nUsed, 3);
    Drop(pool, b);
    Drop(pool, c);
    Drop(pool, d);
}

TEST(BufferPool, ForeignHeadersAreIgnored) {
    PoolProbe pool(16, 4);
    Xe_BufferData* a = pool.Alloc();
    // Zero-initialised on the stack, so its pBlock is null. The second attempt borrows a real
    // block, and then the address alone shows that the header is no slot of it.
    Xe_BufferData fake{};
    fake.nRefs = 0;
    pool.Free(&fake); // no block
    fake.pBlock = a->pBlock;
    pool.Free(&fake); // outside the block's slots
    EXPECT_EQ(pool.Head()->nUsed, 1);
    Drop(pool, a);
}

TEST(BufferPool, LargeAndCompactBuffersGoStraightToTheSystem) {
    Xe_BufferData* big = Xe_BufferPool::AllocBuffer(9000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->nAllocLength, 32768);
    EXPECT_EQ(big->pBlock, nullptr);
    big->data()[32767] = 7;
    Xe_BufferPool::FreeBuffer(big);

    Xe_BufferData* compact = Xe_BufferPool::AllocCompactBuffer(10);
    ASSERT_NE(compact, nullptr);
    // The compact form rounds 10 up to 12 rather than to 16. The loop below reads those 12 bytes
    // and the four spare ones, all zeroed.
    EXPECT_EQ(compact->nAllocLength, 12);
    EXPECT_EQ(compact->nDataLength, 10);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(compact->data()[i], 0);
    Xe_BufferPool::FreeCompactBuffer(compact);
}

TEST(BufferPool, SharedBufferIsFreedByTheLastRelease) {
    Xe_BufferData* p = Xe_BufferPool::AllocBuffer(40);
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(p->Release(), 0);
    Xe_BufferPool::FreeBuffer(p);
}

#ifdef XE_HAVE_ASAN
TEST(BufferPool, FreeSlotsArePoisonedButTheirHeadersStayReadable) {
    PoolProbe pool(64, 4);
    Xe_BufferData* a = pool.Alloc();
    EXPECT_FALSE(__asan_address_is_poisoned(a->data()));
    EXPECT_FALSE(__asan_address_is_poisoned(a->data() + 64 + 3)) << "spare bytes";
    // Capacity 64 plus four spare bytes makes offset 67 the last one open to the holder; offset 68
    // must be poisoned.
    EXPECT_TRUE(__asan_address_is_poisoned(a->data() + 64 + 4));
    Xe_BufferData* b = pool.Alloc();
    Drop(pool, a);
    EXPECT_TRUE(__asan_address_is_poisoned(a->data()));
    EXPECT_FALSE(__asan_address_is_poisoned(&a->nRefs));
    EXPECT_FALSE(__asan_address_is_poisoned(&a->pBlock));
    Drop(pool, b);
}

// The size-class road (AllocBuffer/FreeBuffer) keeps freed buffers for the thread's
// next allocations: they are poisoned and marked free there too, a second free is
// ignored, and a buffer taken again comes back whole and readable.
TEST(BufferPool, BuffersKeptForTheThreadArePoisonedAndComeBackWhole) {
    // 100 and 120 both round to a capacity of 128, so the second request can be served from the
    // slot the first one gave up.
    Xe_BufferData* a = Xe_BufferPool::AllocBuffer(100);
    ASSERT_EQ(a->Release(), 0);
    Xe_BufferPool::FreeBuffer(a);
    EXPECT_TRUE(__asan_address_is_poisoned(a->data()));
    EXPECT_EQ(a->nRefs, -1);
    Xe_BufferPool::FreeBuffer(a);
    Xe_BufferData* b = Xe_BufferPool::AllocBuffer(120);
    EXPECT_EQ(b, a) << "the slot just freed is taken first";
    EXPECT_EQ(b->nRefs, 1);
    EXPECT_EQ(b->nAllocLength, 128);
    EXPECT_EQ(b->nDataLength, 120);
    EXPECT_FALSE(__asan_address_is_poisoned(b->data() + 127));
    // With b held, another request of the same size must get a different slot. The repeated free
    // above would otherwise hand out one slot twice.
    Xe_BufferData* c = Xe_BufferPool::AllocBuffer(120);
    EXPECT_NE(c, b);
    for (Xe_BufferData* p : {b, c}) {
        p->Release();
        Xe_BufferPool::FreeBuffer(p);
    }
}
#endif
