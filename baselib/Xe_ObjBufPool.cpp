#include "Xe_BufferPool.h"

#include <cstring>

#include "Xe_PoolCore.h"
#include "Xe_SlabArena.h"

struct Xe_ObjBufPool::Traits {
    static size_t SlotStride(const Xe_ObjBufPool& p) {
        return (sizeof(Xe_ObjBufData) + (size_t)p.m_nObjectSize + 15) & ~(size_t)15;
    }
    static size_t DataBytes(const Xe_ObjBufPool& p) { return (size_t)p.m_nObjectSize; }
    static void PrepareSlot(const Xe_ObjBufPool&, Xe_ObjBufData*) {}
};

using Core = Xe_PoolCore<Xe_ObjBufPool, Xe_ObjBufPool::Xe_ObjPlexus, Xe_ObjBufData>;

Xe_ObjBufPool::Xe_ObjBufPool(const char* name, int size, int count)
    : m_nObjectSize(size <= 0 ? 32 : (int32_t)(((unsigned)size + 3u) & ~3u)),
      m_nPerBlock(count > 0 ? 2 * count : 2), m_pHead(nullptr), m_pCurrent(nullptr) {
    std::memset(m_szName, 0, sizeof m_szName);
    if (name)
        std::strncpy(m_szName, name, sizeof m_szName - 1);
}

Xe_ObjBufPool::~Xe_ObjBufPool() { FreeAll(); }

Xe_ObjBufData* Xe_ObjBufPool::Alloc() { return Core::Alloc(*this); }

void Xe_ObjBufPool::Free(Xe_ObjBufData* p) {
    if (Xe_SlabArena::IsPiece(p))
        Xe_SlabArena::FreeSlot(p, m_nObjectSize);
    else
        Core::Free(*this, p);
}

void Xe_ObjBufPool::FreeAll() { Core::FreeAll(*this); }

void Xe_ObjBufPool::FreeDataChain() { Core::FreeDataChain(*this); }

Xe_ObjBufPool::Xe_ObjPlexus* Xe_ObjBufPool::GetFreeDataBlock() const {
    return Core::GetFreeDataBlock(*this);
}

Xe_ObjBufPool::Xe_ObjPlexus* Xe_ObjBufPool::GetLastDataBlock() const {
    return Core::GetLastDataBlock(*this);
}
