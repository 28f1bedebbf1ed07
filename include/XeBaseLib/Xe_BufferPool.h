// Reference-counted buffers and the pools they come from.
//
// Every string, byte buffer and list keeps its contents in one buffer whose
// header sits just in front of the data. Buffers of up to 8192 bytes come from
// ten size-class pools; larger ones from the task allocator. Objects held by
// reference in lists come from named per-class object pools. On 64-bit the
// header fields that hold pointers are pointer-sized; counts and capacities stay
// 32-bit.
#pragma once

#include <xeport/interlocked.h>

#include "XeBaseLib/Xe_BaseDefs.h"
#include "XeBaseLib/Xe_ThreadMutex.h"

class Xe_BufferPool;
class Xe_ObjBufPool;

struct XE_BASE_API Xe_BufferData {
    LONG nRefs;          // 1 after allocation; -1 while the slot lies free in a block
    int32_t nAllocLength; // capacity: usable bytes of the data area
    int32_t nDataLength;  // bytes in use, or the item count for pointer and integer lists
    int32_t nReserved;
    Xe_BufferData* pNextFree; // next free slot of the same block while free
    void* pBlock;             // the Xe_BufferPool::Xe_Plexus holding the slot (pooled only)

    BYTE* data() { return reinterpret_cast<BYTE*>(this + 1); }
    int AddRef() { return InterlockedIncrement(&nRefs); }
    int Release() { return InterlockedDecrement(&nRefs); }
};
static_assert(sizeof(Xe_BufferData) % 16 == 0, "data stays 16-byte aligned");

class XE_BASE_API Xe_BufferPool {
public:
    // One system allocation holding a block header and its slots.
    struct Xe_Plexus {
        Xe_Plexus* pPrev; // neighbour nearer the head of the chain
        Xe_Plexus* pNext; // neighbour farther from the head
        int32_t nUsed;    // slots in use
        Xe_BufferData* pFree;
    };

    enum { SIZE_CLASSES = 10, MAX_POOLED = 8192 };

    Xe_BufferPool(int size, int count);
    ~Xe_BufferPool();
    Xe_BufferPool(const Xe_BufferPool&) = delete;
    Xe_BufferPool& operator=(const Xe_BufferPool&) = delete;

    // A buffer with reference count 1, the pool's capacity and length 0; null only
    // when the system refuses a new block.
    Xe_BufferData* Alloc();
    // Gives a buffer back to the block it names; null, a header without a block, a
    // slot outside its block and a slot already free are ignored.
    void Free(Xe_BufferData* p);
    void FreeAll();
    unsigned GetAllocSize() const { return (unsigned)m_nCapacity; }

    // A buffer for length bytes from the size-class pools, or from the system above
    // 8192 bytes; its length field is set to length. Null when refused.
    static Xe_BufferData* AllocBuffer(int length);
    // An exactly sized, zero-filled buffer straight from the system.
    static Xe_BufferData* AllocCompactBuffer(int length);
    // Both hand a piece of an Xe_SlabArena back to its chunk.
    static void FreeBuffer(Xe_BufferData* p);
    static void FreeCompactBuffer(Xe_BufferData* p);
    static unsigned GetBufferGroup(int length);

protected:
    Xe_Plexus* GetFreeDataBlock() const;
    Xe_Plexus* GetLastDataBlock() const;
    void FreeDataChain();

private:
    template <class, class, class> friend struct Xe_PoolCore;
    struct Traits;

    int32_t m_nCapacity;
    int32_t m_nPerBlock;
    Xe_Plexus* m_pHead;
    Xe_Plexus* m_pCurrent;
    Xe_ThreadMutex m_lock;
};

// A free slot keeps its link to the next free one in its first object bytes, so the
// header of a live object is only what a live object needs.
struct XE_BASE_API Xe_ObjBufData {
    LONG nRefs;        // 1 after Alloc; -1 while the slot lies free
    int32_t nReserved; // the slot's index in its block, or the arena's piece tag
    void* pBlock;      // the Xe_ObjBufPool::Xe_ObjPlexus holding the slot

    void* object() { return this + 1; }
    int AddRef(Xe_ObjBufPool*) { return InterlockedIncrement(&nRefs); }
    // The last reference needs no locked instruction: nobody else holds the object,
    // so nobody else can take or drop a reference to it meanwhile.
    int Release(Xe_ObjBufPool*) {
        if (__atomic_load_n(&nRefs, __ATOMIC_ACQUIRE) == 1) {
            __atomic_store_n(&nRefs, 0, __ATOMIC_RELAXED);
            return 0;
        }
        return InterlockedDecrement(&nRefs);
    }
};
static_assert(sizeof(Xe_ObjBufData) % 16 == 0, "objects stay 16-byte aligned");

class XE_BASE_API Xe_ObjBufPool {
public:
    struct Xe_ObjPlexus {
        Xe_ObjPlexus* pPrev;
        Xe_ObjPlexus* pNext;
        int32_t nUsed;
        Xe_ObjBufData* pFree;
    };

    Xe_ObjBufPool(const char* name, int size, int count);
    ~Xe_ObjBufPool();
    Xe_ObjBufPool(const Xe_ObjBufPool&) = delete;
    Xe_ObjBufPool& operator=(const Xe_ObjBufPool&) = delete;

    // A slot with reference count 1 and its object bytes zero, new or reused.
    Xe_ObjBufData* Alloc();
    void Free(Xe_ObjBufData* p);
    // Alloc and Free through this thread's cache of the pool's free slots, so that
    // the common path takes no lock (the lists and pooled classes use these). A
    // cached slot is retired (marked free and poisoned) but counted as used by its
    // block until the cache overflows or the thread ends; the pool forgets every
    // thread's cached slots when its blocks go (FreeAll, FreeDataChain, destruction).
    Xe_ObjBufData* AllocCached();
    void FreeCached(Xe_ObjBufData* p);
    void FreeAll();
    void FreeDataChain();
    Xe_ObjPlexus* GetFreeDataBlock() const;
    Xe_ObjPlexus* GetLastDataBlock() const;
    int GetObjectSize() const { return m_nObjectSize; }

    struct Traits;

    char m_szName[32]; // at most 31 characters, always terminated
    int32_t m_nObjectSize;
    int32_t m_nPerBlock;
    Xe_ObjPlexus* m_pHead;
    Xe_ObjPlexus* m_pCurrent;
    Xe_ThreadMutex m_lock;
    uint64_t m_nSerial; // unique to the pool and its current blocks
};
