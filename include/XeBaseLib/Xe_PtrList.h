// Plain value lists: Xe_PtrList (untyped pointers, not owned) and Xe_IntList
// (32-bit integers, with a pair view).
//
// Each list is one pointer to the data of a pooled, reference-counted buffer whose
// length field holds the number of values; copies share the buffer and every
// change first makes it the list's own. Values beyond the count are zero. A
// pointer value is pointer-sized here, so the capacity in values is the capacity in
// bytes divided by the value size. Members throw nothing: refused changes give -1,
// absent values null (pointer list) or -1 (integer list).
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"
#include "XeBaseLib/Xe_BufferPool.h"

class XE_BASE_API Xe_PtrList {
public:
    typedef Xe_BufferData Xe_ListData;

    constexpr Xe_PtrList() : m_pData(nullptr) {}
    // Shares the other's buffer.
    Xe_PtrList(const Xe_PtrList& other);
    Xe_PtrList(Xe_PtrList&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
    ~Xe_PtrList() { Release(); }
    Xe_PtrList& operator=(const Xe_PtrList& other) { return AssignList(other); }
    Xe_PtrList& operator=(Xe_PtrList&& other) noexcept;
    void Clear() { Release(); }

    int Count() const;
    // Null out of range.
    void* Items(int index) const;
    // Stores a value at an existing index: 0, else -1.
    LONG Set(int index, void* value);
    // The new value's index.
    int Add(void* value);
    // A negative index gives -1; at or past the count appends.
    int Insert(int index, void* value);
    // -1 for an index outside the list; a count past the end is cut; 0 otherwise.
    LONG Delete(int index, int count);
    LONG Exchange(int a, int b);
    // Both indexes must lie in the list (-1 otherwise).
    LONG Move(int from, int to);
    // First index holding value; -1 when none and for null.
    int IndexOf(const void* value) const;
    // Deletes every null pointer.
    void Pack();
    // The non-null values from start on (count cut to what remains).
    Xe_PtrList GetSubList(int start, int count) const;
    // An exclusive buffer with room for at least n values, the count raised to n.
    void** GetBufferList(int n) { return GetBuffer(n); }

protected:
    Xe_PtrList& AssignList(const Xe_PtrList& other);
    Xe_PtrList& AppendList(const Xe_PtrList& other);
    void* GetItem(int index) const { return Items(index); }
    void** GetBuffer(int n);
    // Releases the buffer and takes a new zero-filled one for n values (0: none).
    // Refused by the pool: the list is left empty.
    void AllocBuffer(int n);
    Xe_ListData* GetListData() const;
    int GetAllocLength() const;
    void Release();
    static void Release(Xe_ListData* data);
    static void FreeData(Xe_ListData* data);

    void** m_pData; // data of a pooled buffer, or null
};

class XE_BASE_API Xe_IntList {
public:
    typedef Xe_BufferData Xe_ListData;

    constexpr Xe_IntList() : m_pData(nullptr) {}
    // Shares the other's buffer.
    Xe_IntList(const Xe_IntList& other);
    Xe_IntList(Xe_IntList&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
    ~Xe_IntList() { Release(); }
    Xe_IntList& operator=(const Xe_IntList& other) { return AssignList(other); }
    Xe_IntList& operator=(Xe_IntList&& other) noexcept;
    void Clear() { Release(); }

    Xe_IntList& AssignList(const Xe_IntList& other);
    Xe_IntList& AppendList(const Xe_IntList& other);

    // Inline: rows, views and groups read these once per row.
    int Count() const {
        return m_pData ? (reinterpret_cast<const Xe_BufferData*>(m_pData) - 1)->nDataLength : 0;
    }
    // -1 out of range.
    int Items(int index) const { return index >= 0 && index < Count() ? m_pData[index] : -1; }
    int GetItem(int index) const { return Items(index); }
    LONG Set(int index, int value);
    int Add(int value);
    int Insert(int index, int value);
    LONG Delete(int index, int count);
    LONG Exchange(int a, int b);
    LONG Move(int from, int to);
    int IndexOf(int value) const;
    Xe_IntList GetSubList(int start, int count) const;
    int* GetBufferList(int n) { return GetBuffer(n); }

    // The values 0 to n - 1 (n of 0 or less: empty).
    void Reset(int n);

    // ---- pair view: pair p is values 2p (first) and 2p + 1 (second)
    // n pairs (i, second); n of 0 or less empties the list.
    void Reset2(int n, int second);
    // Appends a pair; gives the value index of its first value.
    int Add2(int first, int second);
    // Inserts a pair before pair; past the end appends. Gives a value index.
    int Insert2(int pair, int first, int second);
    LONG Delete2(int pair, int count);
    // k = 0 the first, 1 the second value.
    int GetItem2(int pair, int k) const;
    int Set2(int pair, int k, int value);
    int Count2() const { return Count() / 2; }
    // The pair index of a value index from Add2 or Insert2.
    int Index2(int valueIndex) const { return valueIndex / 2; }

protected:
    int* GetBuffer(int n);
    void AllocBuffer(int n);
    Xe_ListData* GetListData() const;
    int GetAllocLength() const;
    void Release();
    static void Release(Xe_ListData* data);
    static void FreeData(Xe_ListData* data);

    int* m_pData; // data of a pooled buffer, or null
};
