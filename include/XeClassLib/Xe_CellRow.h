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
// cell: the row is then laid out as variants side by side (as a variant list's
// items, so that a caller may step from one cell's variant to the next), and a
// variant handed out stays valid until the row is next written through Insert,
// Delete or Resize, or is released; Set writes into it in place. A row laid out so
// costs what a variant list costs (24 bytes a cell), and the block it replaced until
// its next write, until one of those writes lays it out by kind again. A row shared with others takes a copy of its own for this.
// One difference from a shared variant list remains: a cell holding a reference
// (made through a writable variant) in a shared row keeps it in the other sharers
// when one of them lends, where the list's first write would store the target's
// value in the writer alone.
//
// Rows are read from several threads at once when a dataset shares them with a copy
// on another thread (a transaction's datasets are copies of the form's, saved on the
// transaction's thread). Lend, though const, lays a row out: it publishes the block
// laid out as variants in one atomic step and keeps the block it replaced alive
// until the row's next write, so a reader still in the old block finishes there.
// Every reader takes the row's block once.
#pragma once

#include <cstdint>

#include "XeBaseLib/Xe_BufferPool.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_Variant.h"

class Xe_SlabArena;

class XE_CLASS_API Xe_CellRow {
public:
    Xe_CellRow() : m_pBlock(nullptr) {}
    explicit Xe_CellRow(int count);
    // Shares other's cells.
    Xe_CellRow(const Xe_CellRow& other);
    Xe_CellRow& operator=(const Xe_CellRow& other);
    ~Xe_CellRow() { Release(); }

    int Count() const {
        const Block* b = Load();
        return b ? b->nCount : 0;
    }
    // count cells: the first ones kept, new ones null. -1 for a negative count.
    int Resize(int count);
    // As Resize for a row without cells, the block taken from arena where it fits.
    int ResizeIn(Xe_SlabArena& arena, int count);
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
    // The cell as the variant Lend would give, for comparing, without laying the row
    // out: a boxed cell's variant (or, in a row laid out as variants, the cell's own)
    // where it lies, else a copy of the cell in scratch (null past the end), scratch
    // left alone in the first two cases. Valid until the row or scratch is next written.
    const Xe_Variant& Read(int index, Xe_Variant& scratch) const;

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
    // As SetStr, s's buffer taken over instead of shared (s is left empty).
    int SetStr(int index, Xe_WString&& s);
    int SetBinary(int index, const Xe_Buffer& b);
    // A null cell at index (past the end: appended); the index, or -1.
    int Insert(int index);
    // Removes up to count cells from index; the cells removed.
    int Delete(int index, int count);

    // ---- variants by address
    // The cell as a variant that stays valid as said above; null past the end.
    const Xe_Variant* Lend(int index) const;
    // A writable variant of this row's own for the cell, the row grown to reach it.
    Xe_Variant* Writable(int index);

    // Bytes of the cell block (0 without one), for the memory figures.
    size_t BlockBytes() const;
    int IsShared() const {
        const Block* b = Load();
        return b && Refs(b) > 1;
    }
    // Whether the row is laid out as variants (it lent or gave out a cell's address).
    int IsLaidOutAsVariants() const {
        const Block* b = Load();
        return b && (b->nForm & FORM_VARIANTS);
    }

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
    // FORM_READ_COPY: variants copied from a shared row for reading, references kept;
    // the first write takes their targets' values, as the shared row's would have.
    enum : int { FORM_CELLS = 0, FORM_VARIANTS = 1, FORM_READ_COPY = 2 };
    // The block's head is a pool slot's header: its count is the block's, and the
    // arena's pieces (tagged, naming their chunk) and pooled buffers (untagged, naming
    // the buffer the block lies in) go back where they came from.
    struct Block {
        Xe_ObjBufData head;
        int nCount;
        unsigned nCapacity : 29;
        unsigned nForm : 3;
        // FORM_CELLS: nCapacity tags rounded up to 8 bytes, then nCapacity slots.
        // FORM_VARIANTS: nCapacity variants, then the block it replaced (or null).
    };
    static LONG Refs(const Block* b) { return __atomic_load_n(&b->head.nRefs, __ATOMIC_ACQUIRE); }
    static Xe_Variant* Vars(const Block* b) {
        return reinterpret_cast<Xe_Variant*>(const_cast<Block*>(b) + 1);
    }
    static Block*& Retired(Block* b) { return *reinterpret_cast<Block**>(Vars(b) + b->nCapacity); }
    static size_t TagBytes(int capacity) { return ((size_t)capacity + 7) & ~(size_t)7; }
    static size_t BlockSize(int capacity) {
        return sizeof(Block) + TagBytes(capacity) + (size_t)capacity * 8;
    }
    static size_t VariantBlockSize(int capacity) {
        return sizeof(Block) + (size_t)capacity * sizeof(Xe_Variant) + sizeof(Block*);
    }
    static unsigned char* Tags(const Block* b) {
        return reinterpret_cast<unsigned char*>(const_cast<Block*>(b) + 1);
    }
    static void* Slot(const Block* b, int i) {
        return Tags(b) + TagBytes(b->nCapacity) + (size_t)i * 8;
    }
    // Readers of one block, taken once (see the note at the top).
    static unsigned char TagOf(const Block* b, int index) {
        return b && index >= 0 && index < b->nCount && !(b->nForm & FORM_VARIANTS)
                   ? Tags(b)[index]
                   : (unsigned char)CELL_NULL;
    }
    // The variant of a block laid out as variants, null otherwise or out of range.
    static const Xe_Variant* VarOf(const Block* b, int index) {
        return b && (b->nForm & FORM_VARIANTS) && index >= 0 && index < b->nCount ? Vars(b) + index
                                                                                    : nullptr;
    }
    // The block when cell index is a null cell of a block of this row's own laid out by
    // kind (a row being filled): a value then goes in with nothing to release.
    Block* NullCellBlock(int index) const {
        Block* b = m_pBlock;
        return b && b->nForm == FORM_CELLS && Refs(b) == 1 && index >= 0 && index < b->nCount &&
                       Tags(b)[index] == CELL_NULL
                   ? b
                   : nullptr;
    }
    template <class T> static const T* AtOf(const Block* b, int index) {
        return static_cast<const T*>(Slot(b, index));
    }
    static Xe_Variant* BoxOf(const Block* b, int index) {
        return *static_cast<Xe_Variant**>(Slot(b, index));
    }
    Block* Load() const { return __atomic_load_n(&m_pBlock, __ATOMIC_ACQUIRE); }
    // The same on this row's block, for its writers (a row is written by one thread).
    unsigned char Tag(int index) const { return TagOf(m_pBlock, index); }
    const Xe_Variant* Var(int index) const { return VarOf(m_pBlock, index); }
    template <class T> const T* At(int index) const { return AtOf<T>(m_pBlock, index); }
    Xe_Variant* Box(int index) const { return BoxOf(m_pBlock, index); }

    static Block* NewBlock(int capacity, Xe_SlabArena* arena = nullptr);
    // A block for count variants (constructed by the caller), nothing retired.
    static Block* NewVariantBlock(int count);
    static void GiveBlock(Block* b);
    // Copies cell index of the block b into out, as Get does.
    static void GetFrom(const Block* b, int index, Xe_Variant& out);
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
    // The row laid out as variants in a block of its own (values kept, so done from
    // const readers too); false when memory fails. keepReferences: a shared row's
    // references stay references (for reading), else they take their targets' values.
    bool LayOutAsVariants(bool keepReferences) const;
    // The row laid out by kind again, in a block of its own.
    bool LayOutByKind();
    // A writable variant for a cell inside a row laid out as variants, the block
    // made this row's own; null for a row laid out by kind (then written by kind),
    // or when a cell past the end must first be laid out by kind (done here).
    Xe_Variant* InPlace(int index);
    // Where a typed write of cell index goes, its old value released: the block by
    // kind (null on failure), or, in a row laid out as variants, e (the block null).
    Block* CellFor(int index, Xe_Variant*& e);
    // A value of a kind stored in place set through its typed setter; NOT_BY_KIND for
    // the kinds that are boxed.
    enum { NOT_BY_KIND = -2 };
    int SetByKind(int index, const Xe_Variant& value);
    // A number, amount or date written into cell index with its tag.
    template <class T> int SetInPlace(int index, const T& value, unsigned char tag);

    mutable Block* m_pBlock;
};
