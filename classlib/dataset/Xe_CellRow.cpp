#include "XeClassLib/Xe_CellRow.h"

#include <climits>
#include <cstring>
#include <new>

#include "XeBaseLib/Xe_BufferPool.h"
#include "XeBaseLib/Xe_SlabArena.h"

namespace {
// Blocks are the arena's exact pieces where a dataset's row is made in its arena, else
// buffers of the pools, as every string and list buffer is. bytes counts the block's
// head, which is the piece's own header; a pooled block's head names its buffer.
void* TakeRaw(size_t bytes, Xe_SlabArena* arena = nullptr) {
    if (bytes > (size_t)INT_MAX || bytes < sizeof(Xe_ObjBufData)) return nullptr;
    if (arena)
        if (Xe_ObjBufData* piece = arena->TakeSlot((int)(bytes - sizeof(Xe_ObjBufData)))) return piece;
    Xe_BufferData* h = Xe_BufferPool::AllocBuffer((int)bytes);
    if (!h) return nullptr;
    auto* head = reinterpret_cast<Xe_ObjBufData*>(h->data());
    head->nRefs = 1;
    head->nReserved = 0;
    head->pBlock = h;
    return head;
}

// Grown rows double up to this many cells, then grow by it: rows of a dataset are
// sized once, so only rows built cell by cell grow at all.
constexpr int GROW_STEP = 64;
} // namespace

Xe_CellRow::Xe_CellRow(int count) : m_pBlock(nullptr) {
    if (count > 0) Resize(count);
}

Xe_CellRow::Xe_CellRow(const Xe_CellRow& other) : m_pBlock(other.Load()) {
    if (m_pBlock) InterlockedIncrement(&m_pBlock->head.nRefs);
}

Xe_CellRow& Xe_CellRow::operator=(const Xe_CellRow& other) {
    Block* keep = other.Load();
    if (keep != m_pBlock) {
        // Taken first: other may be held only through a box of this row.
        if (keep) InterlockedIncrement(&keep->head.nRefs);
        Release();
        m_pBlock = keep;
    }
    return *this;
}

Xe_CellRow::Block* Xe_CellRow::NewBlock(int capacity, Xe_SlabArena* arena) {
    if (capacity < 0 || capacity >= (1 << 28)) return nullptr;
    void* memory = TakeRaw(BlockSize(capacity), arena);
    if (!memory) return nullptr;
    Block* b = static_cast<Block*>(memory);
    // Zero slots are valid empty strings and buffers and zero numbers.
    std::memset(reinterpret_cast<char*>(b) + sizeof(Xe_ObjBufData), 0,
                BlockSize(capacity) - sizeof(Xe_ObjBufData));
    b->nCapacity = (unsigned)capacity;
    return b;
}

Xe_CellRow::Block* Xe_CellRow::NewVariantBlock(int count) {
    if (count < 0 || count >= (1 << 28)) return nullptr;
    void* memory = TakeRaw(VariantBlockSize(count));
    if (!memory) return nullptr;
    Block* b = static_cast<Block*>(memory);
    b->nCount = count;
    b->nCapacity = (unsigned)count;
    b->nForm = FORM_VARIANTS;
    Retired(b) = nullptr;
    return b;
}

void Xe_CellRow::GiveBlock(Block* b) {
    if (!b) return;
    if (Xe_SlabArena::IsPiece(&b->head)) {
        const size_t bytes = (b->nForm & FORM_VARIANTS) ? VariantBlockSize(b->nCapacity)
                                                        : BlockSize(b->nCapacity);
        // A piece is given back with no reference left on it.
        __atomic_store_n(&b->head.nRefs, 0, __ATOMIC_RELAXED);
        Xe_SlabArena::FreeSlot(&b->head, (int)(bytes - sizeof(Xe_ObjBufData)));
        return;
    }
    // The pools take back only a buffer nobody holds; the block was its one holder.
    auto* buffer = static_cast<Xe_BufferData*>(b->head.pBlock);
    __atomic_store_n(&buffer->nRefs, 0, __ATOMIC_RELAXED);
    Xe_BufferPool::FreeBuffer(buffer);
}

size_t Xe_CellRow::BlockBytes() const {
    const Block* b = Load();
    if (!b) return 0;
    return (b->nForm & FORM_VARIANTS) ? VariantBlockSize(b->nCapacity) : BlockSize(b->nCapacity);
}

void Xe_CellRow::CopyCells(Block* to, const Block* from, int count) {
    Block* src = const_cast<Block*>(from);
    for (int i = 0; i < count; ++i) {
        const unsigned char tag = Tags(src)[i];
        Tags(to)[i] = tag;
        void* d = Slot(to, i);
        const void* s = Slot(src, i);
        switch (tag) {
        case CELL_STRING:
            ::new (d) Xe_WString(*static_cast<const Xe_WString*>(s));
            break;
        case CELL_BLOB:
            ::new (d) Xe_Buffer(*static_cast<const Xe_Buffer*>(s));
            break;
        case CELL_BOXED: {
            Xe_Variant* box = new (std::nothrow) Xe_Variant(**static_cast<Xe_Variant* const*>(s));
            *static_cast<Xe_Variant**>(d) = box;
            if (!box) Tags(to)[i] = CELL_NULL;
            break;
        }
        default:
            std::memcpy(d, s, 8);
            break;
        }
    }
}

void Xe_CellRow::FreeCell(Block* b, int i) {
    void* s = Slot(b, i);
    switch (Tags(b)[i]) {
    case CELL_STRING:
        static_cast<Xe_WString*>(s)->~Xe_WString();
        break;
    case CELL_BLOB:
        static_cast<Xe_Buffer*>(s)->~Xe_Buffer();
        break;
    case CELL_BOXED:
        delete *static_cast<Xe_Variant**>(s);
        break;
    default:
        break;
    }
    Tags(b)[i] = CELL_NULL;
    std::memset(s, 0, 8);
}

void Xe_CellRow::ReleaseBlock(Block* b) {
    if (!b || InterlockedDecrement(&b->head.nRefs) > 0) return;
    if (b->nForm & FORM_VARIANTS) {
        for (int i = 0; i < b->nCount; ++i) Vars(b)[i].~Xe_Variant();
        ReleaseBlock(Retired(b));
    } else {
        for (int i = 0; i < b->nCount; ++i) FreeCell(b, i);
    }
    GiveBlock(b);
}

void Xe_CellRow::Release() {
    Block* b = m_pBlock;
    m_pBlock = nullptr;
    ReleaseBlock(b);
}

bool Xe_CellRow::Own(int count) {
    if (IsLaidOutAsVariants() && !LayOutByKind()) return false;
    Block* b = m_pBlock;
    const LONG refs = b ? Refs(b) : 0;
    const int had = b ? (int)b->nCapacity : 0;
    if (b && refs == 1 && count <= had) return true;
    int capacity = count;
    if (b && count > had && had > 0) {
        // Appending cell by cell: grow ahead.
        const int ahead = had < GROW_STEP ? had * 2 : had + GROW_STEP;
        if (ahead > capacity) capacity = ahead;
    }
    if (b && refs > 1 && had >= count) capacity = had;
    Block* fresh = NewBlock(capacity);
    if (!fresh) return false;
    if (b) {
        fresh->nCount = b->nCount;
        if (refs == 1) {
            // Sole owner: the cells move as they are (slots hold no self-addresses).
            std::memcpy(Tags(fresh), Tags(b), (size_t)b->nCount);
            std::memcpy(Slot(fresh, 0), Slot(b, 0), (size_t)b->nCount * 8);
            GiveBlock(b);
        } else {
            CopyCells(fresh, b, b->nCount);
            ReleaseBlock(b);
        }
    }
    m_pBlock = fresh;
    return true;
}

int Xe_CellRow::ResizeIn(Xe_SlabArena& arena, int count) {
    if (m_pBlock || count <= 0) return Resize(count);
    Block* b = NewBlock(count, &arena);
    if (!b) return Resize(count);
    b->nCount = count;
    m_pBlock = b;
    return count;
}

int Xe_CellRow::Resize(int count) {
    if (count < 0) return -1;
    if (count == Count()) return count;
    if (IsLaidOutAsVariants() && !LayOutByKind()) return -1;
    if (count == 0) {
        Release();
        return 0;
    }
    if (count > Count()) {
        if (!Own(count)) return -1;
        m_pBlock->nCount = count;
        return count;
    }
    if (!Own(Count())) return -1;
    for (int i = count; i < m_pBlock->nCount; ++i) FreeCell(m_pBlock, i);
    m_pBlock->nCount = count;
    return count;
}

bool Xe_CellRow::Reset(int index) {
    if (index < 0) return false;
    const int count = index >= Count() ? index + 1 : Count();
    if (!Own(count)) return false;
    if (m_pBlock->nCount < count) m_pBlock->nCount = count;
    FreeCell(m_pBlock, index);
    return true;
}

// ---------------------------------------------------------------- reading

unsigned short Xe_CellRow::Code(int index) const {
    const Block* b = Load();
    if (const Xe_Variant* v = VarOf(b, index)) return v->vt;
    switch (TagOf(b, index)) {
    case CELL_INTEGER:
        return XE_VAR_INTEGER;
    case CELL_DECIMAL:
        return XE_VAR_DECIMAL;
    case CELL_CURRENCY:
        return XE_VAR_CURRENCY;
    case CELL_DATE:
        return XE_VAR_DATE;
    case CELL_STRING:
        return XE_VAR_STRING;
    case CELL_BLOB:
        return XE_VAR_BLOB;
    case CELL_BOXED:
        return BoxOf(b, index)->vt;
    default:
        return XE_VAR_NULL;
    }
}

// A row laid out as variants answers from the variant (of the kind asked, else 0 or
// null); TagOf gives CELL_NULL for such a block, so the slot forms below are not read.
LONG Xe_CellRow::Integer(int index) const {
    const Block* b = Load();
    if (const Xe_Variant* v = VarOf(b, index)) return v->vt == XE_VAR_INTEGER ? v->ToInteger() : 0;
    return TagOf(b, index) == CELL_INTEGER ? *AtOf<LONG>(b, index) : 0;
}

double Xe_CellRow::Decimal(int index) const {
    const Block* b = Load();
    if (const Xe_Variant* v = VarOf(b, index)) return v->vt == XE_VAR_DECIMAL ? v->ToDouble() : 0.0;
    return TagOf(b, index) == CELL_DECIMAL ? *AtOf<double>(b, index) : 0.0;
}

Xe_Currency Xe_CellRow::Currency(int index) const {
    const Block* b = Load();
    if (const Xe_Variant* v = VarOf(b, index))
        return v->vt == XE_VAR_CURRENCY ? *v->GetConstCurrency() : Xe_Currency();
    return TagOf(b, index) == CELL_CURRENCY ? *AtOf<Xe_Currency>(b, index) : Xe_Currency();
}

Xe_DateTime Xe_CellRow::Date(int index) const {
    const Block* b = Load();
    if (const Xe_Variant* v = VarOf(b, index))
        return v->vt == XE_VAR_DATE ? *v->GetConstDateTime() : Xe_DateTime();
    return TagOf(b, index) == CELL_DATE ? *AtOf<Xe_DateTime>(b, index) : Xe_DateTime();
}

const Xe_WString* Xe_CellRow::Str(int index) const {
    const Block* b = Load();
    if (const Xe_Variant* v = VarOf(b, index)) return v->vt == XE_VAR_STRING ? v->GetConstStr() : nullptr;
    return TagOf(b, index) == CELL_STRING ? AtOf<Xe_WString>(b, index) : nullptr;
}

const Xe_Buffer* Xe_CellRow::Binary(int index) const {
    const Block* b = Load();
    if (const Xe_Variant* v = VarOf(b, index)) return v->vt == XE_VAR_BLOB ? v->GetConstBinary() : nullptr;
    return TagOf(b, index) == CELL_BLOB ? AtOf<Xe_Buffer>(b, index) : nullptr;
}

void Xe_CellRow::GetFrom(const Block* b, int index, Xe_Variant& out) {
    if (const Xe_Variant* v = VarOf(b, index)) {
        out.Set(*v);
        return;
    }
    switch (TagOf(b, index)) {
    case CELL_INTEGER:
        out.Set(*AtOf<LONG>(b, index));
        break;
    case CELL_DECIMAL:
        out.Set(*AtOf<double>(b, index));
        break;
    case CELL_CURRENCY:
        out.Set(*AtOf<Xe_Currency>(b, index));
        break;
    case CELL_DATE:
        out.Set(*AtOf<Xe_DateTime>(b, index));
        break;
    case CELL_STRING:
        out.Set(*AtOf<Xe_WString>(b, index));
        break;
    case CELL_BLOB:
        out.SetBinary(*AtOf<Xe_Buffer>(b, index));
        break;
    case CELL_BOXED:
        out.Set(*BoxOf(b, index));
        break;
    default:
        out = Xe_Variant::_XeNullVariant;
        break;
    }
}

void Xe_CellRow::Get(int index, Xe_Variant& out) const {
    GetFrom(Load(), index, out);
}

const Xe_Variant& Xe_CellRow::Read(int index, Xe_Variant& scratch) const {
    const Block* b = Load();
    if (const Xe_Variant* v = VarOf(b, index)) return *v;
    // Only a boxed cell can hold a reference: every other kind compares as its copy.
    if (TagOf(b, index) == CELL_BOXED) return *BoxOf(b, index);
    // Cleared first: a scratch holding a reference would be written through.
    scratch.Clear();
    GetFrom(b, index, scratch);
    return scratch;
}

// ---------------------------------------------------------------- writing

int Xe_CellRow::SetByKind(int index, const Xe_Variant& value) {
    switch (value.vt) {
    case XE_VAR_INTEGER:
        return SetInteger(index, value.ToInteger());
    case XE_VAR_DECIMAL:
        return SetDecimal(index, value.ToDouble());
    case XE_VAR_CURRENCY:
        return SetCurrency(index, *value.GetConstCurrency());
    case XE_VAR_DATE:
        return SetDate(index, *value.GetConstDateTime());
    case XE_VAR_STRING:
        return SetStr(index, *value.GetConstStr());
    case XE_VAR_BLOB:
        return SetBinary(index, *value.GetConstBinary());
    default:
        return NOT_BY_KIND;
    }
}

int Xe_CellRow::Set(int index, const Xe_Variant* value) {
    if (index < 0) return -1;
    if (IsLaidOutAsVariants()) {
        if (index < Count()) {
            // In place, as a variant list's item is assigned.
            Xe_Variant* e = InPlace(index);
            if (!e) return -1;
            if (value) e->Set(*value);
            else e->Clear();
            return index;
        }
        // Taken first: value may lie in the variants laid out by kind now.
        Xe_Variant keep;
        if (value) keep.Set(*value);
        if (!LayOutByKind()) return -1;
        return Set(index, value ? &keep : nullptr);
    }
    if (value && Tag(index) == CELL_BOXED && Box(index)->vt == XE_VAR_REFERENCE) {
        // The stored variant writes through its reference; so does the cell.
        if (!Own(Count())) return -1;
        Box(index)->Set(*value);
        return index;
    }
    if (value && Tag(index) != CELL_BOXED) {
        // A value of the kinds stored in place never lies in a row stored by kind (only
        // boxes do, and they hold other kinds): the setter takes it as it is.
        const int set = SetByKind(index, *value);
        if (set != NOT_BY_KIND) return set;
    }
    // The value is taken before the cell is released: it may be the cell's own box.
    Xe_Variant copy;
    if (value) copy.Set(*value);
    if (copy.vt == XE_VAR_NULL) return Reset(index) ? index : -1;
    const int set = SetByKind(index, copy);
    if (set != NOT_BY_KIND) return set;
    Xe_Variant* box = new (std::nothrow) Xe_Variant(copy);
    if (!box) return -1;
    if (!Reset(index)) {
        delete box;
        return -1;
    }
    Tags(m_pBlock)[index] = CELL_BOXED;
    *static_cast<Xe_Variant**>(Slot(m_pBlock, index)) = box;
    return index;
}

// Each typed setter fills a null cell of a row of its own directly (the common case
// of a row being filled), else copies its value first (it may lie in this row),
// writes a row laid out as variants in place, and otherwise stores the value by kind.
Xe_CellRow::Block* Xe_CellRow::CellFor(int index, Xe_Variant*& e) {
    e = nullptr;
    Block* b = m_pBlock;
    // The common write, a cell inside a block by kind the row holds alone: nothing to
    // copy, grow or lay out first.
    if (b && !(b->nForm & FORM_VARIANTS) && index >= 0 && index < b->nCount && Refs(b) == 1) {
        FreeCell(b, index);
        return b;
    }
    if ((e = InPlace(index)) != nullptr) return nullptr;
    return Reset(index) ? m_pBlock : nullptr;
}

template <class T>
int Xe_CellRow::SetInPlace(int index, const T& value, unsigned char tag) {
    if (Block* nb = NullCellBlock(index)) {
        Tags(nb)[index] = tag;
        ::new (Slot(nb, index)) T(value);
        return index;
    }
    const T keep(value);
    Xe_Variant* e;
    Block* b = CellFor(index, e);
    if (e) {
        e->Set(keep);
        return index;
    }
    if (!b) return -1;
    Tags(b)[index] = tag;
    ::new (Slot(b, index)) T(keep);
    return index;
}

int Xe_CellRow::SetInteger(int index, LONG n) { return SetInPlace(index, n, CELL_INTEGER); }

int Xe_CellRow::SetDecimal(int index, double x) { return SetInPlace(index, x, CELL_DECIMAL); }

int Xe_CellRow::SetCurrency(int index, const Xe_Currency& c) {
    return SetInPlace(index, c, CELL_CURRENCY);
}

int Xe_CellRow::SetDate(int index, const Xe_DateTime& d) { return SetInPlace(index, d, CELL_DATE); }

int Xe_CellRow::SetStr(int index, const Xe_WString& s) {
    Xe_WString keep(s);
    Xe_Variant* e;
    Block* b = CellFor(index, e);
    if (e) {
        e->Set(keep);
        return index;
    }
    if (!b) return -1;
    Tags(b)[index] = CELL_STRING;
    ::new (Slot(b, index)) Xe_WString(static_cast<Xe_WString&&>(keep));
    return index;
}

int Xe_CellRow::SetStr(int index, Xe_WString&& s) {
    if (Block* b = NullCellBlock(index)) {
        // The text handed over cannot lie in the row: it moves straight in.
        Tags(b)[index] = CELL_STRING;
        ::new (Slot(b, index)) Xe_WString(static_cast<Xe_WString&&>(s));
        return index;
    }
    const Xe_WString keep(static_cast<Xe_WString&&>(s));
    return SetStr(index, keep);
}

int Xe_CellRow::SetBinary(int index, const Xe_Buffer& b) {
    Xe_Buffer keep(b);
    Xe_Variant* e;
    Block* to = CellFor(index, e);
    if (e) {
        e->SetBinary(keep);
        return index;
    }
    if (!to) return -1;
    Tags(to)[index] = CELL_BLOB;
    ::new (Slot(to, index)) Xe_Buffer(static_cast<Xe_Buffer&&>(keep));
    return index;
}

int Xe_CellRow::Insert(int index) {
    if (index < 0) return -1;
    const int n = Count();
    if (index >= n) return Resize(index + 1) < 0 ? -1 : index;
    if (!Own(n + 1)) return -1;
    Block* b = m_pBlock;
    std::memmove(Tags(b) + index + 1, Tags(b) + index, (size_t)(n - index));
    std::memmove(Slot(b, index + 1), Slot(b, index), (size_t)(n - index) * 8);
    Tags(b)[index] = CELL_NULL;
    std::memset(Slot(b, index), 0, 8);
    b->nCount = n + 1;
    return index;
}

int Xe_CellRow::Delete(int index, int count) {
    const int n = Count();
    if (index < 0 || index >= n || count <= 0) return 0;
    if (count > n - index) count = n - index;
    if (!Own(n)) return 0;
    Block* b = m_pBlock;
    for (int i = index; i < index + count; ++i) FreeCell(b, i);
    const int tail = n - index - count;
    std::memmove(Tags(b) + index, Tags(b) + index + count, (size_t)tail);
    std::memmove(Slot(b, index), Slot(b, index + count), (size_t)tail * 8);
    std::memset(Tags(b) + n - count, 0, (size_t)count);
    std::memset(Slot(b, n - count), 0, (size_t)count * 8);
    b->nCount = n - count;
    return count;
}

// ---------------------------------------------------------------- by address

bool Xe_CellRow::LayOutAsVariants(bool keepReferences) const {
    Block* b = Load();
    if (!b || (b->nForm & FORM_VARIANTS)) return true;
    const int n = b->nCount;
    Block* fresh = NewVariantBlock(n);
    if (!fresh) return false;
    // b is only read: another thread may be reading it too.
    const bool sole = Refs(b) == 1;
    if (!sole && keepReferences) fresh->nForm = FORM_VARIANTS | FORM_READ_COPY;
    for (int i = 0; i < n; ++i) {
        Xe_Variant* v = ::new (Vars(fresh) + i) Xe_Variant;
        if (TagOf(b, i) != CELL_BOXED) {
            GetFrom(b, i, *v);
            continue;
        }
        const Xe_Variant* box = BoxOf(b, i);
        if (sole && box->vt != XE_VAR_ARRAY && box->vt != XE_VAR_OBJECT) {
            // A reference or an unknown code owns nothing: bit for bit, as the row's
            // own variant moves (a reference stays one).
            std::memcpy(static_cast<void*>(v), static_cast<const void*>(box), sizeof(Xe_Variant));
        } else if (keepReferences && box->vt == XE_VAR_REFERENCE) {
            // A copy would take the target's value: the reference itself is lent.
            v->SetReference(box->GetConstReference());
        } else {
            v->Set(*box);
        }
    }
    // Published whole; b stays with it until the row's next write.
    Retired(fresh) = b;
    Block* expected = b;
    if (!__atomic_compare_exchange_n(&m_pBlock, &expected, fresh, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE)) {
        // Another reader laid the row out first: its block serves.
        Retired(fresh) = nullptr;
        ReleaseBlock(fresh);
    }
    return true;
}

bool Xe_CellRow::LayOutByKind() {
    Block* b = m_pBlock;
    if (!b || !(b->nForm & FORM_VARIANTS)) return true;
    const int n = b->nCount;
    Block* fresh = NewBlock(n);
    if (!fresh) return false;
    fresh->nCount = n;
    // A read copy is written as the shared row it came from: copied.
    const bool sole = Refs(b) == 1 && !(b->nForm & FORM_READ_COPY);
    m_pBlock = fresh;
    for (int i = 0; i < n; ++i) {
        Xe_Variant* v = Vars(b) + i;
        if (v->vt == XE_VAR_NULL || SetByKind(i, *v) != NOT_BY_KIND) continue;
        Xe_Variant* box;
        if (sole) {
            void* raw = ::operator new(sizeof(Xe_Variant), std::nothrow);
            if (!raw) continue;
            std::memcpy(raw, static_cast<const void*>(v), sizeof(Xe_Variant));
            // The value moved to the box; the variant left behind holds nothing.
            ::new (v) Xe_Variant;
            box = static_cast<Xe_Variant*>(raw);
        } else {
            box = new (std::nothrow) Xe_Variant(*v);
            if (!box) continue;
        }
        Tags(fresh)[i] = CELL_BOXED;
        *static_cast<Xe_Variant**>(Slot(fresh, i)) = box;
    }
    ReleaseBlock(b);
    return true;
}

Xe_Variant* Xe_CellRow::InPlace(int index) {
    if (!IsLaidOutAsVariants() || index < 0) return nullptr;
    if (index >= Count()) {
        LayOutByKind();
        return nullptr;
    }
    Block* b = m_pBlock;
    if (Refs(b) == 1 && Retired(b)) {
        // The row's next write: no reader can still be in the block it replaced.
        ReleaseBlock(Retired(b));
        Retired(b) = nullptr;
    }
    if ((b->nForm & FORM_READ_COPY) && Refs(b) == 1) {
        // The first write of a read copy: references take their targets' values. A
        // read copy shared with other rows stays theirs: the copy below takes the
        // values.
        for (int i = 0; i < b->nCount; ++i) {
            Xe_Variant* v = Vars(b) + i;
            if (v->vt != XE_VAR_REFERENCE) continue;
            const Xe_Variant value(*v);
            v->Clear();
            v->Set(value);
        }
        b->nForm = FORM_VARIANTS;
    }
    if (Refs(b) > 1) {
        const int n = b->nCount;
        Block* fresh = NewVariantBlock(n);
        if (!fresh) return nullptr;
        // Copies as a shared variant list's items are copied on its first write.
        for (int i = 0; i < n; ++i) ::new (Vars(fresh) + i) Xe_Variant(Vars(b)[i]);
        m_pBlock = fresh;
        ReleaseBlock(b);
    }
    return Vars(m_pBlock) + index;
}

const Xe_Variant* Xe_CellRow::Lend(int index) const {
    if (index < 0 || index >= Count() || !LayOutAsVariants(true)) return nullptr;
    return Vars(Load()) + index;
}

Xe_Variant* Xe_CellRow::Writable(int index) {
    if (index < 0) return nullptr;
    if (index >= Count() && Resize(index + 1) < 0) return nullptr;
    // A shared row's copy for writing takes references' values, as a shared variant
    // list's first write does.
    if (!LayOutAsVariants(false)) return nullptr;
    return InPlace(index);
}
