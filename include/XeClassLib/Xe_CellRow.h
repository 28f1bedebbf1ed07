// A row of cells stored by kind: one tag byte and one 8-byte slot per cell.
//
// Numbers, amounts and dates sit in their slot as they sit in a variant's value
// area; a string or a buffer sits there as its own shared reference. Lists, object
// holders and references are boxed: the slot holds the address of a variant of the
// row's own. A row of six numbers and strings takes 16 + 8 + 48 bytes where six
// variants take 144 plus their list's header.
//
// Rows share their cells until one of them is written (copy on write), as the
// variant lists they stand for do.
//
// Lend and Writable hand out a real variant for callers that keep a pointer to a
// cell: the cell is boxed for it, and the variant stays valid until the cell is next
// written through Set, Insert, Delete or Resize, or the row is released. A boxed
// cell costs a heap variant (24 bytes plus the allocator's header) until it is
// written again with a kind the slot holds.
#pragma once

#include <cstdint>

#include "Xe_ClassDefs.h"
#include "Xe_Variant.h"

class XE_CLASS_API Xe_CellRow {
public:
    Xe_CellRow() : m_pBlock(nullptr) {}
    explicit Xe_CellRow(int count);
    // Shares other's cells.
    Xe_CellRow(const Xe_CellRow& other);
    Xe_CellRow& operator=(const Xe_CellRow& other);
    ~Xe_CellRow() { Release(); }

    int Count() const { return m_pBlock ? m_pBlock->nCount : 0; }
    // count cells: the first ones kept, new ones null. -1 for a negative count.
    int Resize(int count);
    void Clear() { Release(); }

    // ---- reading in place
    // The code of the value the cell holds (XE_VAR_NULL past the end); a boxed cell
    // gives its variant's code.
    unsigned short Code(int index) const;
    // The value of a cell of that kind; another kind reads as 0 or null. These never
    // box and never convert.
    LONG Integer(int index) const;
    double Decimal(int index) const;
    Xe_Currency Currency(int index) const;
    Xe_DateTime Date(int index) const;
    const Xe_WString* Str(int index) const;
    const Xe_Buffer* Binary(int index) const;
    // A copy of the cell into out, as assigning the stored variant would give.
    void Get(int index, Xe_Variant& out) const;

    // ---- writing (each grows the row to reach index; -1 for a negative index)
    // As assigning value to the stored variant: a cell that holds a reference writes
    // through it; null makes the cell null.
    int Set(int index, const Xe_Variant* value);
    int Set(int index, const Xe_Variant& value) { return Set(index, &value); }
    int SetInteger(int index, LONG n);
    int SetDecimal(int index, double x);
    int SetCurrency(int index, const Xe_Currency& c);
    int SetDate(int index, const Xe_DateTime& d);
    int SetStr(int index, const Xe_WString& s);
    int SetBinary(int index, const Xe_Buffer& b);
    // A null cell at index (past the end: appended); the index, or -1.
    int Insert(int index);
    // Removes up to count cells from index; the cells removed.
    int Delete(int index, int count);

    // ---- variants by address
    // The cell as a variant that stays valid until the cell is next written (see
    // above); null past the end. Boxing keeps the value, so it is done on a shared row
    // too.
    const Xe_Variant* Lend(int index) const;
    // A writable variant of this row's own for the cell, the row grown to reach it.
    Xe_Variant* Writable(int index);

    // Bytes of the cell block (0 without one), for the memory figures.
    size_t BlockBytes() const { return m_pBlock ? BlockSize(m_pBlock->nCapacity) : 0; }
    int IsShared() const { return m_pBlock && m_pBlock->nRefs > 1; }

private:
    enum : unsigned char {
        CELL_NULL = 0,
        CELL_INTEGER,
        CELL_DECIMAL,
        CELL_CURRENCY,
        CELL_DATE,
        CELL_STRING,
        CELL_BLOB,
        CELL_BOXED,
    };
    struct Block {
        LONG nRefs;
        int nCount;
        int nCapacity;
        int nPad;
        // Then nCapacity tags rounded up to 8 bytes, then nCapacity slots.
    };
    static size_t TagBytes(int capacity) { return ((size_t)capacity + 7) & ~(size_t)7; }
    static size_t BlockSize(int capacity) {
        return sizeof(Block) + TagBytes(capacity) + (size_t)capacity * 8;
    }
    static unsigned char* Tags(Block* b) { return reinterpret_cast<unsigned char*>(b + 1); }
    static void* Slot(Block* b, int i) {
        return Tags(b) + TagBytes(b->nCapacity) + (size_t)i * 8;
    }
    unsigned char Tag(int index) const {
        return index >= 0 && index < Count() ? Tags(m_pBlock)[index] : (unsigned char)CELL_NULL;
    }
    template <class T> const T* At(int index) const {
        return static_cast<const T*>(Slot(m_pBlock, index));
    }
    Xe_Variant* Box(int index) const { return *static_cast<Xe_Variant**>(Slot(m_pBlock, index)); }

    static Block* NewBlock(int capacity);
    // Copies count cells of from into the fresh block to (boxes copied, strings and
    // buffers shared).
    static void CopyCells(Block* to, const Block* from, int count);
    static void FreeCell(Block* b, int i);
    static void ReleaseBlock(Block* b);
    void Release();
    // The block made this row's own with room for count cells; false when it cannot be.
    bool Own(int count);
    // The cell index of this row's own, grown to reach it and released to null.
    bool Reset(int index);
    // Moves the cell into a box of its own (the row's block must be writable or the
    // boxing value-preserving, as it is).
    Xe_Variant* BoxCell(Block* b, int index) const;

    Block* m_pBlock;
};
