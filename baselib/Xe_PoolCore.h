// The block, Alloc and Free rules shared by the buffer pools and the object pools.
// Both keep a chain of blocks, each one system allocation with a header and fixed
// slots; a slot header starts with the reference count and names its free link and
// block. Traits say where those fields sit and how big a slot is.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include <xeport/assert.h>
#include <xeport/interlocked.h>
#include <xeport/taskmem.h>

#include "baselib/Xe_Sanitizer.h"

template <class Pool, class Block, class Slot>
struct Xe_PoolCore {
    // Pool provides: m_nPerBlock, m_pHead, m_pCurrent, m_lock and
    //   static size_t SlotStride(const Pool&), DataBytes(const Pool&)
    //   static void PrepareSlot(const Pool&, Slot*)   (fields a new or reused slot needs)
    //   static void Reuse(const Pool&, Slot*)         (a reused slot's data, readable)
    //   static Slot* Next(Slot*), SetNext(Slot*, Slot*) (the free link of a free slot)
    // A slot's header keeps its index in the block (nReserved), which tells a slot
    // of the block from any other address with a multiplication.
    using Traits = typename Pool::Traits;

    static constexpr size_t kHeader = sizeof(Block);

    static Slot* SlotAt(Block* b, const Pool& p, int i) {
        return reinterpret_cast<Slot*>(reinterpret_cast<char*>(b) + kHeader +
                                       (size_t)i * Traits::SlotStride(p));
    }

    static void PoisonData(const Pool& p, Slot* s) {
        // Everything from the data to the next slot header; the header stays readable.
        XE_POISON(s + 1, Traits::SlotStride(p) - sizeof(Slot));
    }
    static void UnpoisonData(const Pool& p, Slot* s) { XE_UNPOISON(s + 1, Traits::DataBytes(p)); }

    static Block* MakeBlock(Pool& p, Block* next) {
        const size_t stride = Traits::SlotStride(p);
        const size_t n = (size_t)p.m_nPerBlock;
        // Indexes stay below the arena's piece tag.
        if (n > (SIZE_MAX - kHeader) / stride || n >= 0x40000000u)
            return nullptr;
        const size_t bytes = n * stride + kHeader;
        auto* b = static_cast<Block*>(CoTaskMemAlloc(bytes));
        if (!b)
            return nullptr;
        std::memset(b, 0, bytes);
        Slot* link = nullptr;
        for (size_t i = n; i-- > 0;) {
            Slot* s = SlotAt(b, p, (int)i);
            s->nRefs = -1;
            s->nReserved = (int32_t)i;
            s->pBlock = b;
            Traits::PrepareSlot(p, s);
            Traits::SetNext(s, link);
            PoisonData(p, s);
            link = s;
        }
        b->pFree = link;
        b->nUsed = 0;
        b->pPrev = nullptr;
        b->pNext = next;
        if (next)
            next->pPrev = b;
        return b;
    }

    static void ReleaseBlock(const Pool& p, Block* b) {
        XE_UNPOISON(b, (size_t)p.m_nPerBlock * Traits::SlotStride(p) + kHeader);
        CoTaskMemFree(b);
    }

    static void Unlink(Pool& p, Block* b) {
        if (b->pPrev)
            b->pPrev->pNext = b->pNext;
        else if (p.m_pHead == b)
            p.m_pHead = b->pNext;
        if (b->pNext)
            b->pNext->pPrev = b->pPrev;
        b->pPrev = b->pNext = nullptr;
    }

    static Slot* Alloc(Pool& p) {
        p.m_lock.Lock();
        if (!p.m_pHead) {
            Block* b = MakeBlock(p, nullptr);
            p.m_pHead = p.m_pCurrent = b;
        } else if (!p.m_pCurrent || !p.m_pCurrent->pFree) {
            Block* b = MakeBlock(p, p.m_pHead);
            if (b)
                p.m_pHead = p.m_pCurrent = b;
            else
                p.m_pCurrent = nullptr;
        }
        Block* cur = p.m_pCurrent;
        if (!cur) {
            p.m_lock.Unlock();
            return nullptr;
        }
        Slot* s = cur->pFree;
        // The current block always has a free slot, and free slots are marked free.
        XE_ASSERT(s && s->nRefs == -1 && s->pBlock == cur);
        cur->pFree = Traits::Next(s);
        ++cur->nUsed;
        if (cur->nUsed >= p.m_nPerBlock)
            p.m_pCurrent = cur->pPrev;
        p.m_lock.Unlock();
        Revive(p, s);
        return s;
    }

    // A retired slot made ready for use again (reference count 1, data readable);
    // its block still counts it as used.
    static void Revive(const Pool& p, Slot* s) {
        s->nRefs = 1;
        Traits::PrepareSlot(p, s);
        UnpoisonData(p, s);
        Traits::Reuse(p, s);
    }

    // The checks and marking of Free without giving the slot back to its block:
    // false for a slot that is not one of the pool's, already free, or still
    // referenced (then only marked, as Free does).
    static bool Retire(const Pool& p, Slot* s) {
        if (!s || !s->pBlock)
            return false;
        const unsigned index = (unsigned)s->nReserved;
        if (index >= (unsigned)p.m_nPerBlock ||
            reinterpret_cast<const char*>(s) != reinterpret_cast<const char*>(s->pBlock) + kHeader +
                                                      (size_t)index * Traits::SlotStride(p))
            return false;
        // A slot at its end has no other holder, so a plain read and write mark it;
        // a second free reads -1 and leaves it.
        const LONG refs = __atomic_load_n(&s->nRefs, __ATOMIC_ACQUIRE);
        __atomic_store_n(&s->nRefs, -1, __ATOMIC_RELAXED);
        if (refs != 0)
            return false;
        PoisonData(p, s);
        return true;
    }

    static void Free(Pool& p, Slot* s) {
        if (!Retire(p, s))
            return;
        p.m_lock.Lock();
        GiveBack(p, s);
        p.m_lock.Unlock();
    }

    // Retired slots back to their blocks under one lock.
    static void GiveBack(Pool& p, Slot* const* slots, int n) {
        p.m_lock.Lock();
        for (int i = 0; i < n; ++i)
            GiveBack(p, slots[i]);
        p.m_lock.Unlock();
    }

    // A retired slot back on its block's free list, with the block moves and the
    // release of an emptied block; the caller holds the pool's lock.
    static void GiveBack(Pool& p, Slot* s) {
        auto* b = static_cast<Block*>(s->pBlock);
        XE_ASSERT(b->nUsed > 0);
        --b->nUsed;
        Traits::SetNext(s, b->pFree);
        b->pFree = s;

        if (b->nUsed == p.m_nPerBlock - 1) {
            if (p.m_pHead != b) {
                Unlink(p, b);
                b->pNext = p.m_pHead;
                if (p.m_pHead)
                    p.m_pHead->pPrev = b;
                p.m_pHead = b;
            }
            if (!p.m_pCurrent)
                p.m_pCurrent = b;
        }

        if (b->nUsed == 0) {
            if (p.m_pHead == b && b->pNext) {
                p.m_pHead = b->pNext;
                p.m_pHead->pPrev = nullptr;
                b->pNext = nullptr;
            }
            if (p.m_pHead != b) {
                // The pool always keeps its last block.
                if (p.m_pCurrent == b)
                    p.m_pCurrent = b->pPrev;
                Unlink(p, b);
                ReleaseBlock(p, b);
            }
        }
    }

    static void FreeDataChain(Pool& p) {
        Block* b = p.m_pHead;
        while (b) {
            Block* next = b->pNext;
            ReleaseBlock(p, b);
            b = next;
        }
        p.m_pHead = p.m_pCurrent = nullptr;
    }

    static void FreeAll(Pool& p) {
        p.m_lock.Lock();
        FreeDataChain(p);
        p.m_lock.Unlock();
    }

    static Block* GetFreeDataBlock(const Pool& p) {
        for (Block* b = p.m_pHead; b; b = b->pNext)
            if (b->nUsed < p.m_nPerBlock)
                return b;
        return nullptr;
    }

    static Block* GetLastDataBlock(const Pool& p) {
        Block* b = p.m_pHead;
        while (b && b->pNext)
            b = b->pNext;
        return b;
    }
};

// One thread's cache of kind C, made on the thread's first use; when the thread ends
// C::ReturnAll gives everything back and the thread has no cache from then on (all
// goes straight to the pools). The pointer sits in the static TLS block, which a
// shared library reaches without a call.
template <class C>
struct Xe_ThreadCache {
    // Null once the thread is ending, or when no cache can be made.
    static C* Get() {
        C* t = s_cache;
        if (t && t != Gone())
            return t;
        if (t == Gone())
            return nullptr;
        static thread_local AtEnd atEnd;
        (void)atEnd;
        t = new (std::nothrow) C();
        s_cache = t;
        return t;
    }

private:
    static C* Gone() { return reinterpret_cast<C*>(alignof(C)); }
    struct AtEnd {
        ~AtEnd() {
            C* t = s_cache;
            s_cache = Gone();
            if (!t || t == Gone())
                return;
            t->ReturnAll();
            delete t;
        }
    };
    static inline thread_local C* s_cache __attribute__((tls_model("initial-exec"))) = nullptr;
};
