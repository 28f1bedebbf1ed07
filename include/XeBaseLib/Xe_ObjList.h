// Item handlers and the two object lists built on them.
//
// A handler knows how to construct, destroy, assign and compare one kind of object
// and owns the pool all pooled instances of that kind come from. Xe_ObjList holds
// its items by reference: each item is a pooled, reference-counted object and the
// array of references is a shared, copy-on-write pooled buffer. Xe_ObjBufList holds
// fixed-size objects by value, side by side in one shared compact buffer.
//
// Item counts always come from Count(): an item reference is pointer-sized here.
#pragma once

#include <new>

#include "XeBaseLib/Xe_BaseDefs.h"
#include "XeBaseLib/Xe_BufferPool.h"

class Xe_SlabArena;

class XE_BASE_API Xe_ListObjHandler {
public:
    Xe_ListObjHandler(const char* poolName, int objectSize, int count)
        : m_pool(poolName, objectSize, count) {}
    virtual ~Xe_ListObjHandler();
    // The static handlers are never copied; the pool cannot be.
    Xe_ListObjHandler(const Xe_ListObjHandler&) = delete;
    Xe_ListObjHandler& operator=(const Xe_ListObjHandler&) = delete;

    // Constructs an object in place in raw memory (zero-filled in a new slot) and
    // gives the same address.
    virtual void* _InitItem(void* memory) = 0;
    // Destroys the object in place; the memory stays.
    virtual void _FreeItem(void* object) = 0;
    // Assigns source to the constructed target; target and source may be one object.
    virtual void _AssignItem(void* target, const void* source) = 0;
    // Negative, 0 or positive as a orders before, equal to or after b.
    virtual int _CompareItem(const void* a, const void* b) = 0;

    Xe_ObjBufPool m_pool; // the lists take and return item slots here
};

// The handler of one item type T, with the pool poolName of blocks of count slots
// the size of T. Items are made and destroyed in place by T's InitWithMemory and
// FreeWithMemory where T has them, otherwise by its default constructor and its
// destructor; assigning and comparing are each handler's own.
template <class T> class XE_BASE_API Xe_ItemHandler : public Xe_ListObjHandler {
public:
    Xe_ItemHandler(const char* poolName, int count)
        : Xe_ListObjHandler(poolName, (int)sizeof(T), count) {}

    void* _InitItem(void* memory) override {
        if constexpr (requires { T::InitWithMemory(static_cast<T*>(nullptr)); }) {
            T::InitWithMemory(static_cast<T*>(memory));
            return memory;
        } else {
            return ::new (memory) T();
        }
    }
    void _FreeItem(void* object) override {
        if constexpr (requires { T::FreeWithMemory(static_cast<T*>(nullptr)); }) {
            T::FreeWithMemory(static_cast<T*>(object));
        } else if (object) {
            static_cast<T*>(object)->~T();
        }
    }
};

class XE_BASE_API Xe_ObjList {
public:
    typedef Xe_BufferData Xe_ListData;

    explicit Xe_ObjList(Xe_ListObjHandler* handler, int sorted = 0)
        : m_pHandler(handler), m_bSorted(sorted), m_pItems(nullptr) {}
    Xe_ObjList(const Xe_ObjList& other);
    Xe_ObjList& operator=(const Xe_ObjList& other) { return AssignList(other); }
    ~Xe_ObjList() { ReleaseList(); }
    void Clear() { ReleaseList(); }

    int Count() const {
        return m_pItems ? (reinterpret_cast<const Xe_BufferData*>(m_pItems) - 1)->nDataLength /
                              (int)sizeof(Xe_ObjBufData*)
                        : 0;
    }
    int IsSorted() const { return m_bSorted; }
    Xe_ListObjHandler* GetHandler() const { return m_pHandler; }

    // The object at index; null out of range or for an empty item.
    void* GetItem(int index) const {
        if (index < 0 || index >= Count()) return nullptr;
        Xe_ObjBufData* slot = m_pItems[index];
        return slot ? slot->object() : nullptr;
    }
    void* operator[](int index) const { return GetItem(index); }
    // A writable object of this list's own at index; past the end it is created
    // when create is set.
    void* GetSafeItem(int index, int create);
    // As GetSafeItem, the new slot an unshared copy or a filled empty item needs
    // taken from arena when it fits there.
    void* GetSafeItemIn(int index, int create, Xe_SlabArena* arena);

    // Stores a pooled copy of source (null empties the item). -1 in a sorted list,
    // for a negative index, or past the end without grow.
    int Set(int index, const void* source, int grow);
    // As Set, but stores the pooled object itself (one that lives in a slot of this
    // handler's pool, e.g. from another list's GetItem).
    int SetLink(int index, void* object, int grow);
    int Add(const void* source);
    int AddLink(void* object);
    int Insert(int index, const void* source);
    int InsertLink(int index, void* object);
    // A new item in its initial state inserted at index (at or past the end:
    // appended), its slot taken from arena when it fits there; the index, or -1
    // (also for a sorted list).
    int InsertNew(int index, Xe_SlabArena& arena);
    // Room for n items without a further growth: the item array made this list's
    // own, and when it is too small a new one of the next size taken from arena,
    // where it fits; the items and the count stay. Gives the capacity.
    int ReserveIn(Xe_SlabArena& arena, int n);
    int Delete(int index, int count);
    int Exchange(int a, int b);
    int Move(int from, int to);
    void Pack();
    int AllocItems(int count);
    // Insertion index (lower bound) of key in a sorted list.
    int SearchItem(const void* key) const;
    int FindItem(const void* key) const;
    // Fills target with count items from start (sharing the items); target's count.
    int GetSubList(Xe_ObjList& target, int start, int count) const;

protected:
    Xe_ObjList& AssignList(const Xe_ObjList& other);
    Xe_ObjList& AppendList(const Xe_ObjList& other);
    Xe_ListData* GetListData() const;
    int GetAllocLength() const;
    int Sort() { return Count(); }

    Xe_ObjBufData* AllocObjBuffer(Xe_SlabArena* arena = nullptr);
    void ReleaseObjBuffer(Xe_ObjBufData* slot);
    void SetNull(int index);
    int SetItem(int index, const void* source);
    void LinkItem(int index, void* object);
    // keep: leading references the caller fills at once, so not zeroed first.
    bool AllocListBuffer(int n, int keep = 0);
    void ReleaseList();
    static void ReleaseListData(Xe_ListData* header);
    Xe_ObjBufData** GetSafeList(int n);
    int SearchItemForRange(int lo, int hi, const void* key) const;
    int FindItemForRange(int lo, int hi, const void* key) const;
    int AddItem(const void* source);
    int AddLinkItem(void* object);
    int InsertItem(int index, const void* source);
    int InsertLinkItem(int index, void* object);

    Xe_ListObjHandler* m_pHandler; // not owned
    int m_bSorted;
    Xe_ObjBufData** m_pItems; // data of a pooled buffer, or null

private:
    int Compare(int index, const void* key) const;
    void ReleaseArray(Xe_ListData* header);
    int PlaceSorted(const void* item, bool link);
    int PutAt(int index, const void* source, void* object, bool link);
    int InsertAt(int index, const void* source, void* object, bool link);
};

class XE_BASE_API Xe_ObjBufList {
public:
    typedef Xe_BufferData Xe_ListData;

    Xe_ObjBufList(Xe_ListObjHandler* handler, int itemSize);
    Xe_ObjBufList(const Xe_ObjBufList& other);
    Xe_ObjBufList& operator=(const Xe_ObjBufList& other) { return AssignList(other); }
    ~Xe_ObjBufList() { ReleaseList(); }
    void Clear() { ReleaseList(); }

    // Inline: every cell read goes through these.
    int Count() const {
        return m_pItems ? Used() / m_nItemSize : 0;
    }
    int GetItemSize() const { return m_nItemSize; }
    void* GetItem(int index) const {
        if (index < 0 || !m_pItems) return nullptr;
        const size_t at = (size_t)index * (size_t)m_nItemSize;
        // In range when the whole item lies inside the data in use.
        if (at + (size_t)m_nItemSize > (size_t)Used()) return nullptr;
        return m_pItems + at;
    }
    void* operator[](int index) const { return GetItem(index); }
    void* GetSafeItem(int index, int create);
    // Assigns source to the item (null returns the item to its initial state).
    int Set(int index, const void* source, int grow);
    int Add(const void* source);
    int Insert(int index, const void* source);
    int Delete(int index, int count);
    int Exchange(int a, int b);
    int Move(int from, int to);
    int AllocItems(int count);
    // As AllocItems for a list without items, the buffer taken from arena when it
    // fits there.
    int AllocItemsIn(Xe_SlabArena& arena, int count);
    // count items in their initial state: an unshared buffer of exactly count items
    // is kept (its items reset), anything else is dropped for a new one.
    int ResetItems(int count);
    int FindItem(const void* key) const;
    int GetSubList(Xe_ObjBufList& target, int start, int count) const;

protected:
    Xe_ObjBufList& AssignList(const Xe_ObjBufList& other);
    Xe_ObjBufList& AppendList(const Xe_ObjBufList& other);
    Xe_ListData* GetListData() const;
    int GetAllocLength() const;
    void SetNull(int index);
    void SetItem(int index, const void* source);
    bool AllocListBuffer(int n, int init);
    void ReleaseList();
    static void ReleaseListData(Xe_ListData* header);
    BYTE* GetSafeList(int n);
    int AddItem(const void* source);
    int InsertItem(int index, const void* source);

    Xe_ListObjHandler* m_pHandler; // not owned
    BYTE* m_pItems;                // data of a compact buffer, or null
    int m_nItemSize;

private:
    BYTE* At(int index) const { return m_pItems + (size_t)index * (size_t)m_nItemSize; }
    // Bytes of items in use.
    int Used() const { return (reinterpret_cast<const Xe_BufferData*>(m_pItems) - 1)->nDataLength; }
    bool Holds(const void* p) const;
    Xe_ObjBufList KeepFor(const void* source) const;
    void ReleaseArray(Xe_ListData* header);
};
