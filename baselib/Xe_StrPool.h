// Strings as pooled objects and list items. Class-level new and delete on an object
// pool: an object of the pool's size takes one slot. A larger one (a derived class)
// comes from the heap instead, so it never overruns a slot; the size given to delete
// tells the two apart.
#pragma once

#include <new>

#include "XeBaseLib/Xe_BufferPool.h"

namespace xe_base {

inline void* XePoolNew(Xe_ObjBufPool& pool, size_t size) noexcept {
    if (size > (size_t)pool.GetObjectSize()) return ::operator new(size, std::nothrow);
    Xe_ObjBufData* slot = pool.AllocCached();
    return slot ? slot->object() : nullptr;
}

inline void XePoolDelete(Xe_ObjBufPool& pool, void* p, size_t size) noexcept {
    if (!p) return;
    if (size > (size_t)pool.GetObjectSize()) {
        ::operator delete(p);
        return;
    }
    Xe_ObjBufData* slot = static_cast<Xe_ObjBufData*>(p) - 1;
    slot->Release(&pool);
    pool.FreeCached(slot);
}

// Assignment of a string class S for its handler, and the in-place construction
// and destruction the handler uses.
template <class S> void XeInitWithMemory(S* p) {
    if (p) ::new (p) S();
}
template <class S> void XeFreeWithMemory(S* p) {
    if (p) p->~S();
}
template <class S> void XeAssignItem(void* target, const void* source) {
    static_cast<S*>(target)->Set(*static_cast<const S*>(source));
}

} // namespace xe_base
