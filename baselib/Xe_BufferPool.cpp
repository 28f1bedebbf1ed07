#include "XeBaseLib/Xe_BufferPool.h"

#include <climits>
#include <cstring>
#include <new>

#include <xeport/taskmem.h>

#include "baselib/Xe_BaseStatics.h"
#include "baselib/Xe_PoolCore.h"
#include "XeBaseLib/Xe_SlabArena.h"

struct Xe_BufferPool::Traits {
    static size_t SlotStride(const Xe_BufferPool& p) {
        return (sizeof(Xe_BufferData) + (size_t)p.m_nCapacity + 4 + 15) & ~(size_t)15;
    }
    static size_t DataBytes(const Xe_BufferPool& p) { return (size_t)p.m_nCapacity + 4; }
    static void PrepareSlot(const Xe_BufferPool& p, Xe_BufferData* s) {
        s->nAllocLength = p.m_nCapacity;
        s->nDataLength = 0;
    }
    static void Reuse(const Xe_BufferPool&, Xe_BufferData* s) { s->pNextFree = nullptr; }
    static Xe_BufferData* Next(Xe_BufferData* s) { return s->pNextFree; }
    static void SetNext(Xe_BufferData* s, Xe_BufferData* next) { s->pNextFree = next; }
};

using Core = Xe_PoolCore<Xe_BufferPool, Xe_BufferPool::Xe_Plexus, Xe_BufferData>;

namespace {

// Index of the size class for a pooled length (0 for 16 bytes, 9 for 8192).
inline int SizeClassIndex(int length) {
    if (length <= 16)
        return 0;
    return (32 - __builtin_clz((unsigned)(length - 1))) - 4;
}

inline int SizeClassIndexOfCapacity(int capacity) {
    if (capacity < 16 || capacity > Xe_BufferPool::MAX_POOLED || (capacity & (capacity - 1)))
        return -1;
    return SizeClassIndex(capacity);
}

// Each thread keeps a few free slots of every size class, so that most allocations
// and frees take no lock. A cached slot is retired (marked free and poisoned) but
// still counted as used by its block; it goes back to the block when the cache
// overflows or the thread ends.
struct ClassCache {
    int count;
    Xe_BufferData* slots[64];
};

struct ThreadCache {
    ClassCache classes[Xe_BufferPool::SIZE_CLASSES];
    void ReturnAll();
};

// Slots a class keeps: up to 64 and about 64 KB at most per class.
inline int CacheBound(int cls) {
    const int bound = 65536 / (16 << cls);
    return bound > 64 ? 64 : bound < 4 ? 4 : bound;
}

void GiveBack(int cls, Xe_BufferData* const* slots, int n) {
    if (n > 0)
        Core::GiveBack(*xe_base::g_sizeClassPools[cls], slots, n);
}

void ThreadCache::ReturnAll() {
    for (int cls = 0; cls < Xe_BufferPool::SIZE_CLASSES; ++cls)
        GiveBack(cls, classes[cls].slots, classes[cls].count);
}

inline ThreadCache* Cache() { return Xe_ThreadCache<ThreadCache>::Get(); }

} // namespace

Xe_BufferPool::Xe_BufferPool(int size, int count)
    : m_nCapacity(size <= 0 ? 64 : (int32_t)(((unsigned)size + 3u) & ~3u)),
      // A block needs at least one slot; the system's pools all give a positive count.
      m_nPerBlock(count > 0 ? 2 * count : 2), m_pHead(nullptr), m_pCurrent(nullptr) {}

Xe_BufferPool::~Xe_BufferPool() { FreeAll(); }

Xe_BufferData* Xe_BufferPool::Alloc() { return Core::Alloc(*this); }

void Xe_BufferPool::Free(Xe_BufferData* p) { Core::Free(*this, p); }

void Xe_BufferPool::FreeAll() { Core::FreeAll(*this); }

void Xe_BufferPool::FreeDataChain() { Core::FreeDataChain(*this); }

Xe_BufferPool::Xe_Plexus* Xe_BufferPool::GetFreeDataBlock() const {
    return Core::GetFreeDataBlock(*this);
}

Xe_BufferPool::Xe_Plexus* Xe_BufferPool::GetLastDataBlock() const {
    return Core::GetLastDataBlock(*this);
}

Xe_BufferData* Xe_BufferPool::AllocBuffer(int length) {
    if (length <= MAX_POOLED) {
        const int cls = SizeClassIndex(length);
        Xe_BufferPool* pool = xe_base::g_sizeClassPools[cls];
        Xe_BufferData* p;
        ThreadCache* t = Cache();
        if (t && t->classes[cls].count > 0) {
            p = t->classes[cls].slots[--t->classes[cls].count];
            Core::Revive(*pool, p);
        } else {
            p = pool->Alloc();
        }
        if (p)
            p->nDataLength = length;
        return p;
    }
    // Above the pools the capacity doubles: 8193 to 16384 bytes get 32768, longer
    // lengths 2 x length - 1.
    if (length > (INT_MAX - 64) / 2)
        return nullptr;
    int a = 2 * length - 1;
    for (int i = 1; i <= 14; ++i) {
        if ((a >> i) == 1) {
            a = 1 << (i + 1);
            break;
        }
    }
    auto* p = static_cast<Xe_BufferData*>(CoTaskMemAlloc(sizeof(Xe_BufferData) + (size_t)a + 4));
    if (!p)
        return nullptr;
    p->nRefs = 1;
    p->nAllocLength = a;
    p->nDataLength = length;
    p->nReserved = 0;
    p->pNextFree = nullptr;
    p->pBlock = nullptr;
    return p;
}

Xe_BufferData* Xe_BufferPool::AllocCompactBuffer(int length) {
    if (length < 0 || length > INT_MAX - 64)
        return nullptr;
    const int capacity = (int)(((unsigned)length + 3u) & ~3u);
    const size_t bytes = sizeof(Xe_BufferData) + (size_t)capacity + 4;
    auto* p = static_cast<Xe_BufferData*>(CoTaskMemAlloc(bytes));
    if (!p)
        return nullptr;
    p->nRefs = 1;
    p->nAllocLength = capacity;
    p->nDataLength = length;
    p->nReserved = 0;
    p->pNextFree = nullptr;
    p->pBlock = nullptr;
    std::memset(p->data(), 0, (size_t)capacity + 4);
    return p;
}

void Xe_BufferPool::FreeBuffer(Xe_BufferData* p) {
    if (!p)
        return;
    // Strings and lists built by a document hold pieces of its arena.
    if (Xe_SlabArena::IsPiece(p)) {
        Xe_SlabArena::FreeBuffer(p);
        return;
    }
    p->nDataLength = 0;
    const int cls = SizeClassIndexOfCapacity(p->nAllocLength);
    if (cls < 0) {
        CoTaskMemFree(p);
        return;
    }
    Xe_BufferPool* pool = xe_base::g_sizeClassPools[cls];
    ThreadCache* t = Cache();
    if (!t) {
        pool->Free(p);
        return;
    }
    if (!Core::Retire(*pool, p))
        return;
    ClassCache& c = t->classes[cls];
    const int bound = CacheBound(cls);
    if (c.count >= bound) {
        // The older half goes back in one lock.
        const int half = bound / 2;
        GiveBack(cls, c.slots, half);
        std::memmove(c.slots, c.slots + half, sizeof(c.slots[0]) * (size_t)(c.count - half));
        c.count -= half;
    }
    c.slots[c.count++] = p;
}

void Xe_BufferPool::FreeCompactBuffer(Xe_BufferData* p) {
    if (Xe_SlabArena::IsPiece(p))
        Xe_SlabArena::FreeBuffer(p);
    else
        CoTaskMemFree(p);
}

unsigned Xe_BufferPool::GetBufferGroup(int length) {
    if (length == 0)
        return 0;
    if (length <= 16)
        return 16;
    if (length <= MAX_POOLED)
        return 1u << (32 - __builtin_clz((unsigned)(length - 1)));
    return ((unsigned)length + 8191u) & ~8191u;
}
