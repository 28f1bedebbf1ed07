/*
 * Implements two growable lists whose copies share one reference-counted buffer until one of them
 * changes. Xe_ObjList keeps an array of pointers to counted slots, so separate arrays can still
 * share single items; Xe_ObjBufList keeps the bytes of its items in the buffer itself. In both,
 * m_pItems points just past a Xe_BufferData header with the reference count and the used and
 * allocated byte lengths. Methods that change entries, such as Set and Delete, first call
 * GetSafeList, which makes the buffer private and long enough. Creating, copying, comparing and
 * clearing items is left to the Xe_ListObjHandler.
 */
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_SlabArena.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr int kRef = (int)sizeof(Xe_ObjBufData*);

// Steps back one header from the object, so it holds only for an object that lies in a slot, not
// for one on the stack or inside another structure.
inline Xe_ObjBufData* SlotOf(void* object) {
    return static_cast<Xe_ObjBufData*>(object) - 1;
}

inline Xe_BufferData* HeaderOf(void* data) {
    return static_cast<Xe_BufferData*>(data) - 1;
}

// Another reference to a list's buffer (null stays null).
template <class T> T* AddRefItems(T* items) {
    if (items) HeaderOf(items)->AddRef();
    return items;
}

// Empties a list's pointer and gives the header it held (null when none).
template <class T> Xe_BufferData* TakeItems(T*& items) {
    Xe_BufferData* h = items ? HeaderOf(items) : nullptr;
    items = nullptr;
    return h;
}

// The range of a sub-list of count items (a negative start counts as 0); false when
// it holds nothing.
bool SubRange(int count, int& start, int& n) {
    // Only the start is corrected, n is not shortened by the skipped part: with count 10, start -2
    // and n 4 the range becomes items 0 to 3.
    if (start < 0) start = 0;
    if (start >= count) return false;
    if (n > count - start) n = count - start;
    return n > 0;
}

// The items Delete removes: -1 refused (no items, index out of range), 0 nothing,
// 1 n items from index.
int DeleteRange(const void* items, int count, int index, int& n) {
    if (!items || index < 0 || index >= count) return -1;
    // The count is cut to what lies behind index: with 5 items, index 3 and n 10, two items go. A
    // zero or negative n passes through and gives 0.
    if (n > count - index) n = count - index;
    return n > 0 ? 1 : 0;
}

// The target of Move (past the end: the last item; negative: the first): -1 refused
// (no items, source out of range), 0 nothing to do, 1 a move.
int MoveTarget(const void* items, int count, int from, int& to) {
    if (!items || from < 0 || from >= count) return -1;
    if (to >= count) to = count - 1;
    if (to < 0) to = 0;
    return from == to ? 0 : 1;
}

} // namespace

// Out of line, so the handler's type information lives in this library alone.
Xe_ListObjHandler::~Xe_ListObjHandler() {}

// ---------------------------------------------------------------------------------
// Xe_ObjList

Xe_ObjList::Xe_ObjList(const Xe_ObjList& other)
    : m_pHandler(other.m_pHandler), m_bSorted(other.m_bSorted),
      m_pItems(AddRefItems(other.m_pItems)) {}

// Takes over the sorted flag and the array but not the handler, so the shared slots are later
// released through this list's own m_pHandler. The new reference is taken before the old array is
// let go, because that release may destroy items and with them whatever they kept alive.
Xe_ObjList& Xe_ObjList::AssignList(const Xe_ObjList& other) {
    m_bSorted = other.m_bSorted;
    if (m_pItems != other.m_pItems) {
        Xe_ObjBufData** items = AddRefItems(other.m_pItems);
        ReleaseList();
        m_pItems = items;
    }
    return *this;
}

Xe_ObjList::Xe_ListData* Xe_ObjList::GetListData() const {
    return m_pItems ? HeaderOf(m_pItems) : nullptr;
}


int Xe_ObjList::GetAllocLength() const {
    return m_pItems ? HeaderOf(m_pItems)->nAllocLength / kRef : 0;
}


// The sign is that of item against key: negative when the item orders before the key. The entry
// must not be null and the handler must be set; the callers check both.
int Xe_ObjList::Compare(int index, const void* key) const {
    return m_pHandler->_CompareItem(m_pItems[index]->object(), key);
}

// Tries the arena first when one is given and falls back to this thread's cached pool slots. The
// caller owns the one reference the new slot comes with.
Xe_ObjBufData* Xe_ObjList::AllocObjBuffer(Xe_SlabArena* arena) {
    if (!m_pHandler) return nullptr;
    Xe_ObjBufData* slot = arena ? arena->TakeSlot(m_pHandler->m_pool.GetObjectSize()) : nullptr;
    if (!slot) slot = m_pHandler->m_pool.AllocCached();
    if (slot) m_pHandler->_InitItem(slot->object());
    return slot;
}

// Drops one reference; at the last one the handler clears the object before the slot goes back,
// since a freed slot's first object bytes serve as the pool's free link. FreeCached also takes
// arena pieces and sends them to the arena's own free path.
void Xe_ObjList::ReleaseObjBuffer(Xe_ObjBufData* slot) {
    if (!slot || !m_pHandler) return;
    if (slot->Release(&m_pHandler->m_pool) <= 0) {
        m_pHandler->_FreeItem(slot->object());
        m_pHandler->m_pool.FreeCached(slot);
    }
}

// Replaces m_pItems without releasing what it held, so the caller must keep the old pointer and
// put it back on failure. The first keep entries are left unwritten for the caller to fill; the
// rest, spare capacity included, is zeroed. With n 10 and keep 6, clearing starts at entry 6. An n
// of 0 or less succeeds with a null array.
bool Xe_ObjList::AllocListBuffer(int n, int keep) {
    if (n <= 0) {
        m_pItems = nullptr;
        return true;
    }
    if (n > INT_MAX / kRef) return false;
    Xe_BufferData* h = Xe_BufferPool::AllocBuffer(n * kRef);
    if (!h) return false;
    const size_t kept = (size_t)(keep < 0 ? 0 : keep < n ? keep : n) * kRef;
    std::memset(h->data() + kept, 0, (size_t)h->nAllocLength - kept);
    m_pItems = reinterpret_cast<Xe_ObjBufData**>(h->data());
    return true;
}

// Sharers of the array hold one reference to it together with its items, so the items are released
// only when the last sharer goes. Each entry is cleared before its slot is released, so the array
// no longer points at an object while the handler takes it apart.
void Xe_ObjList::ReleaseArray(Xe_ListData* h) {
    if (h->Release() > 0) return;
    auto** items = reinterpret_cast<Xe_ObjBufData**>(h->data());
    const int n = h->nDataLength / kRef;
    for (int i = 0; i < n; ++i) {
        Xe_ObjBufData* slot = items[i];
        items[i] = nullptr;
        ReleaseObjBuffer(slot);
    }
    Xe_BufferPool::FreeBuffer(h);
}

void Xe_ObjList::ReleaseList() {
    if (Xe_ListData* h = TakeItems(m_pItems)) ReleaseArray(h);
}

// Frees the buffer alone and leaves the references in its entries untouched, unlike ReleaseArray.
void Xe_ObjList::ReleaseListData(Xe_ListData* h) {
    if (h && h->Release() <= 0) Xe_BufferPool::FreeBuffer(h);
}

// Makes the array private and at least n entries long; a negative n keeps the length. A shared
// array is copied by adding a reference to each item, so the objects themselves stay shared until
// SetItem or GetSafeItemIn separates them. An array with a single owner is not shortened by a
// smaller n. On failure null is returned and the list is as before. Pointers into the old array
// may be dead after the call.
Xe_ObjBufData** Xe_ObjList::GetSafeList(int n) {
    if (!m_pItems) {
        if (n <= 0) return nullptr;
        return AllocListBuffer(n) ? m_pItems : nullptr;
    }
    Xe_ListData* h = HeaderOf(m_pItems);
    const int count = h->nDataLength / kRef;
    if (n < 0) n = count;
    if (h->nRefs > 1) {
        Xe_ObjBufData** old = m_pItems;
        if (!AllocListBuffer(n)) {
            m_pItems = old;
            return nullptr;
        }
        const int keep = n < count ? n : count;
        for (int i = 0; i < keep; ++i) {
            if (old[i]) old[i]->AddRef(&m_pHandler->m_pool);
            m_pItems[i] = old[i];
        }
        // Another sharer may have let go meanwhile, so the old array is released in
        // full: at its last reference its items go with it.
        ReleaseArray(h);
        return m_pItems;
    }
    if (h->nAllocLength / kRef < n) {
        Xe_ObjBufData** old = m_pItems;
        if (!AllocListBuffer(n, count)) {
            m_pItems = old;
            return nullptr;
        }
        // With a single owner the references simply move to the new array, so no count changes and
        // only the old buffer is freed. Releasing the items here would leave the new array
        // pointing at dead slots.
        std::memcpy(m_pItems, old, (size_t)count * kRef);
        Xe_BufferPool::FreeBuffer(h);
        return m_pItems;
    }
    if (n > count) {
        // Spare room is not known to be zero, since ReserveIn copies only the used entries into an
        // arena buffer. Callers count on new entries being null.
        std::memset(m_pItems + count, 0, (size_t)(n - count) * kRef);
        h->nDataLength = n * kRef;
    }
    return m_pItems;
}

// Needs a private array, because the entry is written in place. The entry is emptied before the
// release so that it does not point at a slot that may be gone.
void Xe_ObjList::SetNull(int index) {
    Xe_ObjBufData* old = m_pItems[index];
    m_pItems[index] = nullptr;
    ReleaseObjBuffer(old);
}

int Xe_ObjList::SetItem(int index, const void* source) {
    if (!source) {
        SetNull(index);
        return 0;
    }
    Xe_ObjBufData* slot = m_pItems[index];
    // An object with one reference belongs to this array alone and can be overwritten where it is.
    if (slot && slot->nRefs <= 1) {
        m_pHandler->_AssignItem(slot->object(), source);
        return 0;
    }
    // Empty, or shared with another array: this array gets an object of its own.
    Xe_ObjBufData* fresh = AllocObjBuffer();
    if (!fresh) return -1;
    // The copy is made before the old slot is released, because source may lie in that slot's
    // object. If no slot could be had, the entry still holds its old item.
    m_pHandler->_AssignItem(fresh->object(), source);
    m_pItems[index] = fresh;
    ReleaseObjBuffer(slot);
    return 0;
}

void Xe_ObjList::LinkItem(int index, void* object) {
    if (!object) {
        SetNull(index);
        return;
    }
    Xe_ObjBufData* slot = SlotOf(object);
    // Adding the reference before releasing the old entry matters when both are the same slot: its
    // count goes from 1 to 2 and back to 1 instead of reaching 0 and destroying the object.
    slot->AddRef(&m_pHandler->m_pool);
    Xe_ObjBufData* old = m_pItems[index];
    m_pItems[index] = slot;
    ReleaseObjBuffer(old);
}

int Xe_ObjList::PutAt(int index, const void* source, void* object, bool link) {
    if (link) {
        LinkItem(index, object);
        return 0;
    }
    return SetItem(index, source);
}

// Refused on a sorted list, where writing at a free position could break the order. Past the end
// the list grows only when grow is set, and the gap stays null: with 3 items, index 5 gives a
// length of 6 with entries 3 and 4 empty. A null source empties the entry. The INT_MAX test keeps
// index + 1 from overflowing.
int Xe_ObjList::Set(int index, const void* source, int grow) {
    if (m_bSorted || index < 0 || !m_pHandler) return -1;
    const int count = Count();
    if (index >= count) {
        if (!grow || index == INT_MAX || !GetSafeList(index + 1)) return -1;
        if (source && SetItem(index, source) < 0) return -1;
    } else if (source) {
        if (!GetSafeList(-1) || SetItem(index, source) < 0) return -1;
    } else if (m_pItems[index]) {
        if (!GetSafeList(-1)) return -1;
        SetNull(index);
    }
    return 0;
}

int Xe_ObjList::SetLink(int index, void* object, int grow) {
    if (m_bSorted || index < 0 || !m_pHandler) return -1;
    const int count = Count();
    if (index >= count) {
        if (!grow || index == INT_MAX || !GetSafeList(index + 1)) return -1;
        if (object) LinkItem(index, object);
    } else if (object || m_pItems[index]) {
        if (!GetSafeList(-1)) return -1;
        LinkItem(index, object);
    }
    return 0;
}

int Xe_ObjList::AddItem(const void* source) {
    const int count = Count();
    if (!m_pHandler || count == INT_MAX || !GetSafeList(count + 1)) return -1;
    if (source && SetItem(count, source) < 0) {
        // The failed SetItem left the new last entry null, so shortening the length is enough to
        // take it back.
        HeaderOf(m_pItems)->nDataLength -= kRef;
        return -1;
    }
    return count;
}

int Xe_ObjList::AddLinkItem(void* object) {
    const int count = Count();
    if (!m_pHandler || count == INT_MAX || !GetSafeList(count + 1)) return -1;
    if (object) LinkItem(count, object);
    return count;
}

int Xe_ObjList::InsertAt(int index, const void* source, void* object, bool link) {
    if (index < 0 || !m_pHandler) return -1;
    const int count = Count();
    if (index >= count) return link ? AddLinkItem(object) : AddItem(source);
    if (!GetSafeList(count + 1)) return -1;
    // The array already has a null entry at the end, so the tail can move up by one: with 4 items
    // and index 1, entries 1 to 3 go to 2 to 4. The pointer left at index is then a second copy
    // without a reference of its own, which is why it is overwritten and not released.
    std::memmove(m_pItems + index + 1, m_pItems + index, (size_t)(count - index) * kRef);
    m_pItems[index] = nullptr;
    if ((link ? object : source) && PutAt(index, source, object, link) < 0) {
        // Undoes the shift, so a failed insert leaves the same items in the same order.
        std::memmove(m_pItems + index, m_pItems + index + 1, (size_t)(count - index) * kRef);
        m_pItems[count] = nullptr;
        HeaderOf(m_pItems)->nDataLength -= kRef;
        return -1;
    }
    return index;
}

int Xe_ObjList::InsertItem(int index, const void* source) {
    return InsertAt(index, source, nullptr, false);
}

int Xe_ObjList::InsertLinkItem(int index, void* object) {
    return InsertAt(index, nullptr, object, true);
}

// Searches for the first item not below the given one. An equal item there is replaced, which
// keeps keys unique; otherwise the new one goes in front of it, or at the end when the result
// equals the count. An empty list gives position 0 and so takes the append path.
int Xe_ObjList::PlaceSorted(const void* item, bool link) {
    if (!item || !m_pHandler) return -1;
    const int count = Count();
    const int b = SearchItemForRange(0, count - 1, item);
    if (b < 0) return -1; // an empty item stood in the way of the search
    void* object = const_cast<void*>(item);
    if (b < count) {
        if (m_pItems[b] && Compare(b, item) == 0) {
            // The equal item takes the new value.
            if (!GetSafeList(-1)) return -1;
            return PutAt(b, item, object, link) < 0 ? -1 : b;
        }
        return InsertAt(b, item, object, link);
    }
    return link ? AddLinkItem(object) : AddItem(item);
}

int Xe_ObjList::Add(const void* source) {
    return m_bSorted ? PlaceSorted(source, false) : AddItem(source);
}

int Xe_ObjList::AddLink(void* object) {
    return m_bSorted ? PlaceSorted(object, true) : AddLinkItem(object);
}

// On a sorted list the index is ignored and the item's own order decides the place.
int Xe_ObjList::Insert(int index, const void* source) {
    return m_bSorted ? PlaceSorted(source, false) : InsertItem(index, source);
}

int Xe_ObjList::InsertLink(int index, void* object) {
    return m_bSorted ? PlaceSorted(object, true) : InsertLinkItem(index, object);
}

int Xe_ObjList::InsertNew(int index, Xe_SlabArena& arena) {
    if (m_bSorted || index < 0 || !m_pHandler) return -1;
    Xe_ObjBufData* slot = arena.TakeSlot(m_pHandler->m_pool.GetObjectSize());
    if (!slot) slot = m_pHandler->m_pool.AllocCached();
    if (!slot) return -1;
    m_pHandler->_InitItem(slot->object());
    const int at = InsertAt(index, nullptr, slot->object(), true);
    // The list holds its own reference; on failure this was the only one.
    ReleaseObjBuffer(slot);
    return at;
}

// Gives the capacity in entries after the attempt, which may be less than n when the arena has no
// room or n exceeds its largest piece. The length does not change. A shared array is made private
// first, because the references are moved by a plain copy and that is right only for a sole owner.
int Xe_ObjList::ReserveIn(Xe_SlabArena& arena, int n) {
    if (m_pItems && HeaderOf(m_pItems)->nRefs > 1 && !GetSafeList(-1)) return GetAllocLength();
    const int capacity = GetAllocLength();
    if (n <= capacity || n > Xe_SlabArena::MAX_PIECE / kRef) return capacity;
    // The sizes the pools would give, so that growth stays geometric.
    const int bytes = (int)Xe_BufferPool::GetBufferGroup(n * kRef);
    Xe_BufferData* fresh = arena.TakeItemBuffer(bytes);
    if (!fresh) return capacity;
    const int count = Count();
    if (count) std::memcpy(fresh->data(), m_pItems, (size_t)count * kRef);
    fresh->nDataLength = count * kRef;
    // The references moved: only the old array goes.
    if (m_pItems) Xe_BufferPool::FreeBuffer(HeaderOf(m_pItems));
    m_pItems = reinterpret_cast<Xe_ObjBufData**>(fresh->data());
    return GetAllocLength();
}

int Xe_ObjList::Delete(int index, int n) {
    const int count = Count();
    const int go = DeleteRange(m_pItems, count, index, n);
    if (go <= 0) return go;
    if (!GetSafeList(-1)) return -1;
    // The items are released first, then the gap is closed. With 6 items, index 1 and n 2, entries
    // 3 to 5 move to 1 to 3, entries 4 and 5 are cleared and the length becomes 4. The cleared
    // tail drops pointers that now also stand further down.
    for (int i = index; i < index + n; ++i) SetNull(i);
    std::memmove(m_pItems + index, m_pItems + index + n, (size_t)(count - index - n) * kRef);
    std::memset(m_pItems + count - n, 0, (size_t)n * kRef);
    HeaderOf(m_pItems)->nDataLength -= n * kRef;
    return 0;
}

// Gives 0 without doing anything on a sorted list or for equal positions, before the range is
// checked.
int Xe_ObjList::Exchange(int a, int b) {
    if (m_bSorted || a == b) return 0;
    const int count = Count();
    if (a < 0 || b < 0 || a >= count || b >= count) return -1;
    if (!GetSafeList(-1)) return -1;
    Xe_ObjBufData* t = m_pItems[a];
    m_pItems[a] = m_pItems[b];
    m_pItems[b] = t;
    return 0;
}

int Xe_ObjList::Move(int from, int to) {
    if (m_bSorted || from == to) return 0;
    const int go = MoveTarget(m_pItems, Count(), from, to);
    if (go <= 0) return go;
    if (!GetSafeList(-1)) return -1;
    // The pointer is lifted out, the entries between shift by one towards the gap, and it is put
    // down at the target. No reference count changes, as the same pointers remain.
    Xe_ObjBufData* moving = m_pItems[from];
    if (from < to)
        std::memmove(m_pItems + from, m_pItems + from + 1, (size_t)(to - from) * kRef);
    else
        std::memmove(m_pItems + to + 1, m_pItems + to, (size_t)(from - to) * kRef);
    m_pItems[to] = moving;
    return 0;
}

void Xe_ObjList::Pack() {
    const int count = Count();
    int i = 0;
    while (i < count && m_pItems[i]) ++i;
    // A list without empty entries is left shared; the private copy is made only when something
    // will move.
    if (i == count || !GetSafeList(-1)) return;
    // Only empty references go, so nothing is released.
    int kept = i;
    // Full entries slide down in order: A, null, B, null becomes A, B with length 2. The clearing
    // that follows wipes the leftover second pointer to B.
    for (; i < count; ++i)
        if (m_pItems[i]) m_pItems[kept++] = m_pItems[i];
    std::memset(m_pItems + kept, 0, (size_t)(count - kept) * kRef);
    HeaderOf(m_pItems)->nDataLength = kept * kRef;
}

int Xe_ObjList::AllocItems(int n) {
    const int count = Count();
    if (n <= count) return count;
    return GetSafeList(n) ? n : count;
}

void* Xe_ObjList::GetSafeItem(int index, int create) {
    return GetSafeItemIn(index, create, nullptr);
}

// Gives an object that this list alone holds, ready to be written. It separates in two steps:
// first the array, then the one item asked for, so the other items stay shared. An empty entry
// within the list is filled even when create is 0; create only decides about growing past the end.
void* Xe_ObjList::GetSafeItemIn(int index, int create, Xe_SlabArena* arena) {
    if (index < 0 || !m_pHandler) return nullptr;
    if (index < Count()) {
        if (!GetSafeList(-1)) return nullptr;
        Xe_ObjBufData* slot = m_pItems[index];
        if (!slot) {
            slot = AllocObjBuffer(arena);
            m_pItems[index] = slot;
        } else if (slot->nRefs > 1) {
            Xe_ObjBufData* fresh = AllocObjBuffer(arena);
            if (!fresh) return nullptr;
            m_pHandler->_AssignItem(fresh->object(), slot->object());
            m_pItems[index] = fresh;
            ReleaseObjBuffer(slot);
            slot = fresh;
        }
        return slot ? slot->object() : nullptr;
    }
    if (!create || index == INT_MAX || !GetSafeList(index + 1)) return nullptr;
    Xe_ObjBufData* slot = AllocObjBuffer(arena);
    m_pItems[index] = slot;
    return slot ? slot->object() : nullptr;
}

// Gives the position of the first item not below key, or hi + 1 when all are below it. With 10,
// 20, 30, 40, 50 and key 35, mid 2 is below, so lo becomes 3; the loop then stops with entries 3
// and 4 left, and 40 gives position 3. Key 60 ends at 5. An empty entry at a probed middle gives
// -1.
int Xe_ObjList::SearchItemForRange(int lo, int hi, const void* key) const {
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        // With one or two entries left mid equals lo, and setting hi to mid or probing on would no
        // longer be useful; the tests after the loop settle the rest.
        if (mid == lo) break;
        if (!m_pItems[mid]) return -1;
        if (Compare(mid, key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (hi < lo) return lo;
    // An empty item counts as ordering before every key.
    const bool emptyLo = !m_pItems[lo], emptyHi = !m_pItems[hi];
    if (emptyLo && emptyHi) return lo;
    if (!emptyLo && Compare(lo, key) >= 0) return lo;
    if (lo == hi) return hi + 1;
    if (emptyHi) return hi;
    return Compare(hi, key) >= 0 ? hi : hi + 1;
}

// Gives the index of an equal item, or -1. Among several equal items it is the one the halving
// meets first, not necessarily the lowest. Like the search above, it leaves the last one or two
// entries to the tests after the loop.
int Xe_ObjList::FindItemForRange(int lo, int hi, const void* key) const {
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        if (mid == lo) break;
        if (!m_pItems[mid]) return -1;
        const int c = Compare(mid, key);
        if (c == 0) return mid;
        if (c > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (hi < lo) return -1;
    if (m_pItems[lo] && Compare(lo, key) == 0) return lo;
    if (hi != lo && m_pItems[hi] && Compare(hi, key) == 0) return hi;
    return -1;
}

// The result is a place, not a hit: it can equal the count, and the item there may be greater than
// key. FindItem tells whether an equal one exists.
int Xe_ObjList::SearchItem(const void* key) const {
    if (!m_pHandler || !m_pItems || !key || !m_bSorted) return -1;
    return SearchItemForRange(0, Count() - 1, key);
}

int Xe_ObjList::FindItem(const void* key) const {
    if (!m_pHandler || !m_pItems || !key) return -1;
    const int count = Count();
    if (m_bSorted) return FindItemForRange(0, count - 1, key);
    for (int i = 0; i < count; ++i)
        if (m_pItems[i] && Compare(i, key) == 0) return i;
    return -1;
}

int Xe_ObjList::GetSubList(Xe_ObjList& target, int start, int n) const {
    // Releasing the target would drop the very items to be read, so a second reference holds them
    // while the list is rebuilt.
    if (&target == this) {
        const Xe_ObjList whole(*this);
        return whole.GetSubList(target, start, n);
    }
    target.ReleaseList();
    const int count = Count();
    if (!SubRange(count, start, n)) return 0;
    if (start == 0 && n == count) {
        // The full range shares the whole array and takes over the sorted flag; a partial range
        // gets its own array that shares the single items and leaves the target's flag alone.
        target.AssignList(*this);
        return target.Count();
    }
    if (!target.GetSafeList(n)) return 0;
    for (int i = 0; i < n; ++i) {
        Xe_ObjBufData* slot = m_pItems[start + i];
        if (slot) slot->AddRef(&m_pHandler->m_pool);
        target.m_pItems[i] = slot;
    }
    return target.Count();
}

Xe_ObjList& Xe_ObjList::AppendList(const Xe_ObjList& other) {
    // Two lists on the same array count as the same list, so appending one to the other adds
    // nothing.
    if (m_pItems && m_pItems == other.m_pItems) return *this;
    // Keeps the other's array alive whatever this list does to its own.
    const Xe_ObjList src(other);
    const int theirs = src.Count();
    if (Count() > 0) {
        if (theirs == 0) return *this;
        // A sorted list takes the items one by one: empty entries are skipped and an equal item is
        // replaced by the other's. An unsorted one takes the references in a block, empty entries
        // included.
        if (m_bSorted) {
            for (int i = 0; i < theirs; ++i)
                if (src.m_pItems[i]) AddLink(src.m_pItems[i]->object());
            return *this;
        }
        const int mine = Count();
        if (theirs > INT_MAX - mine || !GetSafeList(mine + theirs)) return *this;
        for (int i = 0; i < theirs; ++i) {
            Xe_ObjBufData* slot = src.m_pItems[i];
            if (slot) slot->AddRef(&m_pHandler->m_pool);
            m_pItems[mine + i] = slot;
        }
        return *this;
    }
    ReleaseList();
    if (theirs == 0) return *this;
    // The other's array can be shared as a whole only if its order can be relied on; an unsorted
    // source is sorted in item by item.
    if (m_bSorted && !src.m_bSorted) {
        for (int i = 0; i < theirs; ++i)
            if (src.m_pItems[i]) AddLink(src.m_pItems[i]->object());
        return *this;
    }
    m_pItems = AddRefItems(src.m_pItems);
    return *this;
}

// ---------------------------------------------------------------------------------
// Xe_ObjBufList

Xe_ObjBufList::Xe_ObjBufList(Xe_ListObjHandler* handler, int itemSize)
    : m_pHandler(handler), m_pItems(nullptr),
      m_nItemSize(itemSize <= 0 ? 4 : (int)(((unsigned)itemSize + 3u) & ~3u)) {}

Xe_ObjBufList::Xe_ObjBufList(const Xe_ObjBufList& other)
    : m_pHandler(other.m_pHandler), m_pItems(AddRefItems(other.m_pItems)),
      m_nItemSize(other.m_nItemSize) {}

// The shared bytes are read with this list's own m_nItemSize and handler, so both lists must agree
// on them.
Xe_ObjBufList& Xe_ObjBufList::AssignList(const Xe_ObjBufList& other) {
    if (m_pItems != other.m_pItems) {
        BYTE* items = AddRefItems(other.m_pItems);
        ReleaseList();
        m_pItems = items;
    }
    return *this;
}

Xe_ObjBufList::Xe_ListData* Xe_ObjBufList::GetListData() const {
    return m_pItems ? HeaderOf(m_pItems) : nullptr;
}

int Xe_ObjBufList::GetAllocLength() const {
    return m_pItems ? HeaderOf(m_pItems)->nAllocLength / m_nItemSize : 0;
}

// Tests against the allocated length, so spare room behind the last item counts as inside too.
bool Xe_ObjBufList::Holds(const void* p) const {
    if (!m_pItems) return false;
    auto* b = static_cast<const BYTE*>(p);
    return b >= m_pItems && b < m_pItems + HeaderOf(m_pItems)->nAllocLength;
}

Xe_ObjBufList Xe_ObjBufList::KeepFor(const void* source) const {
    // A second reference makes the next change copy the items, so a source that lies
    // in this buffer stays valid until the change is done.
    Xe_ObjBufList keep(m_pHandler, m_nItemSize);
    if (Holds(source)) keep.AssignList(*this);
    return keep;
}

// With init 0 the items are raw bytes that the caller must fill or initialise before anything else
// uses them. The limit on n keeps the byte count, with 64 bytes to spare, within an int.
bool Xe_ObjBufList::AllocListBuffer(int n, int init) {
    if (n <= 0) {
        m_pItems = nullptr;
        return true;
    }
    if (n > (INT_MAX - 64) / m_nItemSize) return false;
    Xe_BufferData* h = Xe_BufferPool::AllocCompactBuffer(n * m_nItemSize);
    if (!h) return false;
    m_pItems = h->data();
    if (init && m_pHandler)
        for (int i = 0; i < n; ++i) m_pHandler->_InitItem(At(i));
    return true;
}

void Xe_ObjBufList::ReleaseArray(Xe_ListData* h) {
    if (h->Release() > 0) return;
    if (m_pHandler) {
        const int n = h->nDataLength / m_nItemSize;
        for (int i = 0; i < n; ++i)
            m_pHandler->_FreeItem(h->data() + (size_t)i * (size_t)m_nItemSize);
    }
    Xe_BufferPool::FreeCompactBuffer(h);
}

void Xe_ObjBufList::ReleaseList() {
    if (Xe_ListData* h = TakeItems(m_pItems)) ReleaseArray(h);
}

void Xe_ObjBufList::ReleaseListData(Xe_ListData* h) {
    if (h && h->Release() <= 0) Xe_BufferPool::FreeCompactBuffer(h);
}

// Same contract as in Xe_ObjList, but the items lie in the buffer: a shared buffer is copied item
// by item through the handler, into items initialised beforehand. A null handler refuses every
// call, which AddItem and Delete rely on.
BYTE* Xe_ObjBufList::GetSafeList(int n) {
    if (!m_pHandler) return nullptr;
    if (!m_pItems) {
        if (n <= 0) return nullptr;
        return AllocListBuffer(n, 1) ? m_pItems : nullptr;
    }
    Xe_ListData* h = HeaderOf(m_pItems);
    const int count = h->nDataLength / m_nItemSize;
    if (n < 0) n = count;
    if (h->nRefs > 1) {
        BYTE* old = m_pItems;
        if (!AllocListBuffer(n, 1)) {
            m_pItems = old;
            return nullptr;
        }
        const int keep = n < count ? n : count;
        for (int i = 0; i < keep; ++i)
            m_pHandler->_AssignItem(At(i), old + (size_t)i * (size_t)m_nItemSize);
        ReleaseArray(h);
        return m_pItems;
    }
    if (h->nAllocLength / m_nItemSize < n) {
        BYTE* old = m_pItems;
        if (!AllocListBuffer(n, 0)) {
            m_pItems = old;
            return nullptr;
        }
        // The sole owner's items move as raw bytes, so an item must not hold pointers into itself.
        // The old buffer is then freed without _FreeItem, because what the items own now belongs
        // to the copies.
        std::memcpy(m_pItems, old, (size_t)count * (size_t)m_nItemSize);
        for (int i = count; i < n; ++i) m_pHandler->_InitItem(At(i));
        Xe_BufferPool::FreeCompactBuffer(h);
        return m_pItems;
    }
    if (n > count) {
        for (int i = count; i < n; ++i) m_pHandler->_InitItem(At(i));
        h->nDataLength = n * m_nItemSize;
    }
    return m_pItems;
}

// There are no empty entries in this list, so a cleared item is at once initialised again and
// stays fit for the handler.
void Xe_ObjBufList::SetNull(int index) {
    m_pHandler->_FreeItem(At(index));
    m_pHandler->_InitItem(At(index));
}

void Xe_ObjBufList::SetItem(int index, const void* source) {
    if (source)
        m_pHandler->_AssignItem(At(index), source);
    else
        SetNull(index);
}

int Xe_ObjBufList::Set(int index, const void* source, int grow) {
    if (index < 0 || !m_pHandler) return -1;
    // For Set (0, pointer to item 3) the count of references goes to 2, GetSafeList copies the
    // items to a new buffer, and source still reads from the old one, which goes when keep does.
    const Xe_ObjBufList keep = KeepFor(source);
    if (index >= Count()) {
        if (!grow || index == INT_MAX || !GetSafeList(index + 1)) return -1;
        if (source) SetItem(index, source);
        return 0;
    }
    if (!GetSafeList(-1)) return -1;
    SetItem(index, source);
    return 0;
}

int Xe_ObjBufList::AddItem(const void* source) {
    const Xe_ObjBufList keep = KeepFor(source);
    const int count = Count();
    if (count == INT_MAX || !GetSafeList(count + 1)) return -1;
    if (source) SetItem(count, source);
    return count;
}

int Xe_ObjBufList::Add(const void* source) {
    return AddItem(source);
}

int Xe_ObjBufList::InsertItem(int index, const void* source) {
    if (index < 0 || !m_pHandler) return -1;
    const int count = Count();
    if (index >= count) return AddItem(source);
    const Xe_ObjBufList keep = KeepFor(source);
    if (!GetSafeList(count + 1)) return -1;
    // The item made at the end is overwritten by the move.
    m_pHandler->_FreeItem(At(count));
    std::memmove(At(index + 1), At(index), (size_t)(count - index) * (size_t)m_nItemSize);
    // The bytes here still repeat the item that moved to index + 1. They are wiped before
    // _InitItem so that two items do not claim the same resources.
    std::memset(At(index), 0, (size_t)m_nItemSize);
    m_pHandler->_InitItem(At(index));
    if (source) SetItem(index, source);
    return index;
}

int Xe_ObjBufList::Insert(int index, const void* source) {
    return InsertItem(index, source);
}

int Xe_ObjBufList::Delete(int index, int n) {
    const int count = Count();
    const int go = DeleteRange(m_pItems, count, index, n);
    if (go <= 0) return go;
    if (!GetSafeList(-1)) return -1;
    for (int i = index; i < index + n; ++i) m_pHandler->_FreeItem(At(i));
    std::memmove(At(index), At(index + n), (size_t)(count - index - n) * (size_t)m_nItemSize);
    // The freed and moved-away bytes lie past the new length, where ReleaseArray no longer looks;
    // a later growth runs _InitItem on them.
    std::memset(At(count - n), 0, (size_t)n * (size_t)m_nItemSize);
    HeaderOf(m_pItems)->nDataLength -= n * m_nItemSize;
    return 0;
}

int Xe_ObjBufList::Exchange(int a, int b) {
    if (a == b) return 0;
    const int count = Count();
    if (a < 0 || b < 0 || a >= count || b >= count) return -1;
    if (!GetSafeList(-1)) return -1;
    BYTE* pa = At(a);
    BYTE* pb = At(b);
    // Swapping raw bytes passes each item's contents on whole, without copies through the handler.
    for (int i = 0; i < m_nItemSize; ++i) {
        const BYTE t = pa[i];
        pa[i] = pb[i];
        pb[i] = t;
    }
    return 0;
}

int Xe_ObjBufList::Move(int from, int to) {
    if (from == to) return 0;
    const int go = MoveTarget(m_pItems, Count(), from, to);
    if (go <= 0) return go;
    if (!GetSafeList(-1)) return -1;
    const size_t size = (size_t)m_nItemSize;
    BYTE small[64];
    // Items of up to 64 bytes pass through the stack, larger ones through the heap. This comes
    // before the first change, so a failed allocation leaves the order as it was.
    BYTE* temp = size <= sizeof small ? small : new (std::nothrow) BYTE[size];
    if (!temp) return -1;
    std::memcpy(temp, At(from), size);
    if (from < to)
        std::memmove(At(from), At(from + 1), (size_t)(to - from) * size);
    else
        std::memmove(At(to + 1), At(to), (size_t)(from - to) * size);
    std::memcpy(At(to), temp, size);
    if (temp != small) delete[] temp;
    return 0;
}

int Xe_ObjBufList::AllocItems(int n) {
    const int count = Count();
    if (n <= count) return count;
    return GetSafeList(n) ? n : count;
}

// The arena is used only for a list that has no buffer yet; in other cases, or when the arena has
// no room, AllocItems does the work.
int Xe_ObjBufList::AllocItemsIn(Xe_SlabArena& arena, int n) {
    if (m_pItems || n <= 0 || !m_pHandler || n > (INT_MAX - 64) / m_nItemSize) return AllocItems(n);
    Xe_BufferData* h = arena.TakeItemBuffer(n * m_nItemSize);
    if (!h) return AllocItems(n);
    m_pItems = h->data();
    for (int i = 0; i < n; ++i) m_pHandler->_InitItem(At(i));
    return n;
}

// Gives n freshly initialised items. When the list already has that many and no one shares them,
// they are reset in place and the buffer is reused; otherwise the old buffer is let go first.
int Xe_ObjBufList::ResetItems(int n) {
    if (n > 0 && m_pHandler && m_pItems && Count() == n && HeaderOf(m_pItems)->nRefs == 1) {
        for (int i = 0; i < n; ++i) SetNull(i);
        return n;
    }
    ReleaseList();
    return AllocItems(n);
}

void* Xe_ObjBufList::GetSafeItem(int index, int create) {
    if (index < 0) return nullptr;
    if (index < Count()) return GetSafeList(-1) ? At(index) : nullptr;
    if (!create || index == INT_MAX || !GetSafeList(index + 1)) return nullptr;
    return At(index);
}

int Xe_ObjBufList::FindItem(const void* key) const {
    if (!m_pHandler || !m_pItems || !key) return -1;
    const int count = Count();
    for (int i = 0; i < count; ++i)
        if (m_pHandler->_CompareItem(At(i), key) == 0) return i;
    return -1;
}

int Xe_ObjBufList::GetSubList(Xe_ObjBufList& target, int start, int n) const {
    if (&target == this) {
        const Xe_ObjBufList whole(*this);
        return whole.GetSubList(target, start, n);
    }
    target.ReleaseList();
    const int count = Count();
    if (!SubRange(count, start, n)) return 0;
    // Sharing needs equal item sizes, as the same bytes would otherwise split into different
    // items. Otherwise the target's handler copies each item.
    if (start == 0 && n == count && target.m_nItemSize == m_nItemSize) {
        target.AssignList(*this);
        return target.Count();
    }
    if (!target.GetSafeList(n)) return 0;
    for (int i = 0; i < n; ++i) target.m_pHandler->_AssignItem(target.At(i), At(start + i));
    return target.Count();
}

Xe_ObjBufList& Xe_ObjBufList::AppendList(const Xe_ObjBufList& other) {
    // The extra reference and the count taken once let a list be appended to itself: 3 items
    // become 6, read from the old buffer while the new one grows.
    const Xe_ObjBufList src(other);
    const int theirs = src.Count();
    if (theirs == 0) return *this;
    if (Count() > 0) {
        for (int i = 0; i < theirs; ++i) Add(src.At(i));
        return *this;
    }
    return AssignList(src);
}
