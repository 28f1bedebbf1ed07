#include "XeBaseLib/Xe_BufferPool.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "baselib/Xe_PoolCore.h"
#include "XeBaseLib/Xe_SlabArena.h"

struct Xe_ObjBufPool::Traits {
    static size_t SlotStride(const Xe_ObjBufPool& p) {
        return (sizeof(Xe_ObjBufData) + (size_t)p.m_nObjectSize + 15) & ~(size_t)15;
    }
    static size_t DataBytes(const Xe_ObjBufPool& p) { return (size_t)p.m_nObjectSize; }
    static void PrepareSlot(const Xe_ObjBufPool&, Xe_ObjBufData*) {}
    // A reused slot reads as a new one. The stride leaves room to clear whole
    // 16-byte runs, except under AddressSanitizer, where the bytes past the object
    // stay poisoned.
    static void Reuse(const Xe_ObjBufPool& p, Xe_ObjBufData* s) {
#ifdef XE_HAVE_ASAN
        std::memset(s->object(), 0, (size_t)p.m_nObjectSize);
#else
        char* o = static_cast<char*>(s->object());
        for (int i = 0; i < p.m_nObjectSize; i += 16) std::memset(o + i, 0, 16);
#endif
    }
    // The free link lies in the first object bytes (every slot has at least 16).
    static Xe_ObjBufData** Link(Xe_ObjBufData* s) {
        return static_cast<Xe_ObjBufData**>(s->object());
    }
    static Xe_ObjBufData* Next(Xe_ObjBufData* s) {
        XE_UNPOISON(Link(s), sizeof(void*));
        return *Link(s);
    }
    static void SetNext(Xe_ObjBufData* s, Xe_ObjBufData* next) {
        XE_UNPOISON(Link(s), sizeof(void*));
        *Link(s) = next;
        XE_POISON(Link(s), sizeof(void*));
    }
};

using Core = Xe_PoolCore<Xe_ObjBufPool, Xe_ObjBufPool::Xe_ObjPlexus, Xe_ObjBufData>;

namespace {

// Each thread keeps free slots of the few pools it uses most. Pools are objects
// that can go while threads still hold slots of theirs, so every entry names its
// pool's serial: an entry whose pool now has another serial (its blocks went, or
// another pool took its address) forgets its slots unread.
constexpr int kPools = 8;
constexpr int kSlots = 32;

struct PoolSlots {
    Xe_ObjBufPool* pool;
    uint64_t serial;
    int count;
    Xe_ObjBufData* slots[kSlots];
};

struct ObjCache {
    PoolSlots pools[kPools];
    int victim; // the entry the next new pool takes when all are in use
    void ReturnAll();
};

// The entry this thread used last, looked at first: items of one pool usually come
// and go in runs. Kept in the static TLS block, so that the common path is one read
// of it and the checks of its pool; cleared when the thread's cache goes.
thread_local PoolSlots* t_hot __attribute__((tls_model("initial-exec"))) = nullptr;

inline PoolSlots* Hot(const Xe_ObjBufPool& pool) {
    PoolSlots* e = t_hot;
    return e && e->pool == &pool && e->serial == pool.m_nSerial ? e : nullptr;
}

// Live pools and their serials. Slots go back to a pool from another thread (a
// thread's end, an entry taken for another pool) only under this lock and only while
// the pool is listed; a pool leaves the list before its blocks go.
struct Registry {
    std::mutex lock;
    std::vector<std::pair<const Xe_ObjBufPool*, uint64_t>> live;
    uint64_t next = 1;
};

Registry& Reg() {
    // Never destroyed: threads may end after the library's statics are gone.
    static Registry* r = new Registry;
    return *r;
}

uint64_t Enlist(const Xe_ObjBufPool* pool, uint64_t old) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    const uint64_t serial = r.next++;
    for (auto& e : r.live)
        if (e.first == pool && e.second == old) {
            e.second = serial;
            return serial;
        }
    r.live.emplace_back(pool, serial);
    return serial;
}

void Delist(const Xe_ObjBufPool* pool) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    for (size_t i = 0; i < r.live.size(); ++i)
        if (r.live[i].first == pool) {
            r.live[i] = r.live.back();
            r.live.pop_back();
            return;
        }
}

// An entry's slots back to its pool when that pool is still the one they came from.
void GiveBackIfLive(PoolSlots& e) {
    if (e.pool && e.count > 0) {
        Registry& r = Reg();
        std::lock_guard<std::mutex> g(r.lock);
        for (const auto& l : r.live)
            if (l.first == e.pool && l.second == e.serial) {
                Core::GiveBack(*e.pool, e.slots, e.count);
                break;
            }
    }
    e.pool = nullptr;
    e.count = 0;
}

void ObjCache::ReturnAll() {
    t_hot = nullptr;
    for (PoolSlots& e : pools)
        GiveBackIfLive(e);
}

ObjCache* Cache() { return Xe_ThreadCache<ObjCache>::Get(); }

// This thread's entry for pool; with make, one is taken (an empty one, else the
// victim, whose slots go back first). Null when the thread has no cache.
PoolSlots* Entry(Xe_ObjBufPool& pool, bool make) {
    ObjCache* t = Cache();
    if (!t)
        return nullptr;
    PoolSlots* empty = nullptr;
    for (PoolSlots& e : t->pools) {
        if (e.pool == &pool) {
            if (e.serial != pool.m_nSerial) {
                e.serial = pool.m_nSerial;
                e.count = 0;
            }
            t_hot = &e;
            return &e;
        }
        if (!e.pool && !empty)
            empty = &e;
    }
    if (!make)
        return nullptr;
    if (!empty) {
        empty = &t->pools[t->victim];
        t->victim = (t->victim + 1) % kPools;
        GiveBackIfLive(*empty);
    }
    empty->pool = &pool;
    empty->serial = pool.m_nSerial;
    empty->count = 0;
    t_hot = empty;
    return empty;
}

} // namespace

Xe_ObjBufPool::Xe_ObjBufPool(const char* name, int size, int count)
    : m_nObjectSize(size <= 0 ? 32 : (int32_t)(((unsigned)size + 3u) & ~3u)),
      m_nPerBlock(count > 0 ? 2 * count : 2), m_pHead(nullptr), m_pCurrent(nullptr),
      m_nSerial(Enlist(this, 0)) {
    std::memset(m_szName, 0, sizeof m_szName);
    if (name)
        std::strncpy(m_szName, name, sizeof m_szName - 1);
}

Xe_ObjBufPool::~Xe_ObjBufPool() {
    Delist(this);
    Core::FreeAll(*this);
}

Xe_ObjBufData* Xe_ObjBufPool::Alloc() { return Core::Alloc(*this); }

void Xe_ObjBufPool::Free(Xe_ObjBufData* p) {
    if (Xe_SlabArena::IsPiece(p))
        Xe_SlabArena::FreeSlot(p, m_nObjectSize);
    else
        Core::Free(*this, p);
}

namespace {

// The paths past this thread's last entry, kept out of line so that the common
// path stays short.
__attribute__((noinline)) Xe_ObjBufData* AllocCachedSlow(Xe_ObjBufPool& pool) {
    PoolSlots* e = Entry(pool, false);
    if (e && e->count > 0) {
        Xe_ObjBufData* s = e->slots[--e->count];
        Core::Revive(pool, s);
        return s;
    }
    return pool.Alloc();
}

__attribute__((noinline)) void FreeCachedSlow(Xe_ObjBufPool& pool, Xe_ObjBufData* p) {
    if (Xe_SlabArena::IsPiece(p)) {
        Xe_SlabArena::FreeSlot(p, pool.GetObjectSize());
        return;
    }
    PoolSlots* e = Entry(pool, true);
    if (!e) {
        Core::Free(pool, p);
        return;
    }
    if (!Core::Retire(pool, p))
        return;
    if (e->count >= kSlots) {
        // The older half goes back in one lock.
        const int half = kSlots / 2;
        Core::GiveBack(pool, e->slots, half);
        std::memmove(e->slots, e->slots + half, sizeof(e->slots[0]) * (size_t)(e->count - half));
        e->count -= half;
    }
    e->slots[e->count++] = p;
}

} // namespace

Xe_ObjBufData* Xe_ObjBufPool::AllocCached() {
    PoolSlots* e = Hot(*this);
    if (__builtin_expect(e && e->count > 0, 1)) {
        Xe_ObjBufData* s = e->slots[--e->count];
        Core::Revive(*this, s);
        return s;
    }
    return AllocCachedSlow(*this);
}

void Xe_ObjBufPool::FreeCached(Xe_ObjBufData* p) {
    PoolSlots* e = Hot(*this);
    if (__builtin_expect(e && e->count < kSlots && p && !Xe_SlabArena::IsPiece(p), 1)) {
        if (Core::Retire(*this, p))
            e->slots[e->count++] = p;
        return;
    }
    FreeCachedSlow(*this, p);
}

void Xe_ObjBufPool::FreeAll() {
    m_nSerial = Enlist(this, m_nSerial);
    Core::FreeAll(*this);
}

void Xe_ObjBufPool::FreeDataChain() {
    m_nSerial = Enlist(this, m_nSerial);
    Core::FreeDataChain(*this);
}

Xe_ObjBufPool::Xe_ObjPlexus* Xe_ObjBufPool::GetFreeDataBlock() const {
    return Core::GetFreeDataBlock(*this);
}

Xe_ObjBufPool::Xe_ObjPlexus* Xe_ObjBufPool::GetLastDataBlock() const {
    return Core::GetLastDataBlock(*this);
}
