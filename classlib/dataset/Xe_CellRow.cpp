#include "Xe_CellRow.h"

#include <cstring>
#include <new>

namespace {
// Grown rows double up to this many cells, then grow by it: rows of a dataset are
// sized once, so only rows built cell by cell grow at all.
constexpr int GROW_STEP = 64;
} // namespace

Xe_CellRow::Xe_CellRow(int count) : m_pBlock(nullptr) {
    if (count > 0) Resize(count);
}

Xe_CellRow::Xe_CellRow(const Xe_CellRow& other) : m_pBlock(other.m_pBlock) {
    if (m_pBlock) InterlockedIncrement(&m_pBlock->nRefs);
}

Xe_CellRow& Xe_CellRow::operator=(const Xe_CellRow& other) {
    if (other.m_pBlock != m_pBlock) {
        // Taken first: other may be held only through a box of this row.
        Block* keep = other.m_pBlock;
        if (keep) InterlockedIncrement(&keep->nRefs);
        Release();
        m_pBlock = keep;
    }
    return *this;
}

Xe_CellRow::Block* Xe_CellRow::NewBlock(int capacity) {
    void* memory = ::operator new(BlockSize(capacity), std::nothrow);
    if (!memory) return nullptr;
    // Zero slots are valid empty strings and buffers and zero numbers.
    std::memset(memory, 0, BlockSize(capacity));
    Block* b = static_cast<Block*>(memory);
    b->nRefs = 1;
    b->nCapacity = capacity;
    return b;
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
    if (!b || InterlockedDecrement(&b->nRefs) > 0) return;
    for (int i = 0; i < b->nCount; ++i) FreeCell(b, i);
    ::operator delete(b);
}

void Xe_CellRow::Release() {
    Block* b = m_pBlock;
    m_pBlock = nullptr;
    ReleaseBlock(b);
}

bool Xe_CellRow::Own(int count) {
    Block* b = m_pBlock;
    if (b && b->nRefs == 1 && count <= b->nCapacity) return true;
    int capacity = count;
    if (b && count > b->nCapacity && b->nCapacity > 0) {
        // Appending cell by cell: grow ahead.
        const int ahead = b->nCapacity < GROW_STEP ? b->nCapacity * 2 : b->nCapacity + GROW_STEP;
        if (ahead > capacity) capacity = ahead;
    }
    if (b && b->nRefs > 1 && b->nCapacity >= count) capacity = b->nCapacity;
    Block* fresh = NewBlock(capacity);
    if (!fresh) return false;
    if (b) {
        fresh->nCount = b->nCount;
        if (b->nRefs == 1) {
            // Sole owner: the cells move as they are (slots hold no self-addresses).
            std::memcpy(Tags(fresh), Tags(b), (size_t)b->nCount);
            std::memcpy(Slot(fresh, 0), Slot(b, 0), (size_t)b->nCount * 8);
            ::operator delete(b);
        } else {
            CopyCells(fresh, b, b->nCount);
            ReleaseBlock(b);
        }
    }
    m_pBlock = fresh;
    return true;
}

int Xe_CellRow::Resize(int count) {
    if (count < 0) return -1;
    if (count == Count()) return count;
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
    switch (Tag(index)) {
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
        return Box(index)->vt;
    default:
        return XE_VAR_NULL;
    }
}

LONG Xe_CellRow::Integer(int index) const {
    return Tag(index) == CELL_INTEGER ? *At<LONG>(index) : 0;
}

double Xe_CellRow::Decimal(int index) const {
    return Tag(index) == CELL_DECIMAL ? *At<double>(index) : 0.0;
}

Xe_Currency Xe_CellRow::Currency(int index) const {
    return Tag(index) == CELL_CURRENCY ? *At<Xe_Currency>(index) : Xe_Currency();
}

Xe_DateTime Xe_CellRow::Date(int index) const {
    return Tag(index) == CELL_DATE ? *At<Xe_DateTime>(index) : Xe_DateTime();
}

const Xe_WString* Xe_CellRow::Str(int index) const {
    return Tag(index) == CELL_STRING ? At<Xe_WString>(index) : nullptr;
}

const Xe_Buffer* Xe_CellRow::Binary(int index) const {
    return Tag(index) == CELL_BLOB ? At<Xe_Buffer>(index) : nullptr;
}

void Xe_CellRow::Get(int index, Xe_Variant& out) const {
    switch (Tag(index)) {
    case CELL_INTEGER:
        out.Set(*At<LONG>(index));
        break;
    case CELL_DECIMAL:
        out.Set(*At<double>(index));
        break;
    case CELL_CURRENCY:
        out.Set(*At<Xe_Currency>(index));
        break;
    case CELL_DATE:
        out.Set(*At<Xe_DateTime>(index));
        break;
    case CELL_STRING:
        out.Set(*At<Xe_WString>(index));
        break;
    case CELL_BLOB:
        out.SetBinary(*At<Xe_Buffer>(index));
        break;
    case CELL_BOXED:
        out.Set(*Box(index));
        break;
    default:
        out = Xe_Variant::_XeNullVariant;
        break;
    }
}

// ---------------------------------------------------------------- writing

int Xe_CellRow::Set(int index, const Xe_Variant* value) {
    if (index < 0) return -1;
    if (value && Tag(index) == CELL_BOXED && Box(index)->vt == XE_VAR_REFERENCE) {
        // The stored variant writes through its reference; so does the cell.
        if (!Own(Count())) return -1;
        Box(index)->Set(*value);
        return index;
    }
    // The value is taken before the cell is released: it may be the cell's own box.
    Xe_Variant copy;
    if (value) copy.Set(*value);
    switch (copy.vt) {
    case XE_VAR_NULL:
        return Reset(index) ? index : -1;
    case XE_VAR_INTEGER:
        return SetInteger(index, copy.ToInteger());
    case XE_VAR_DECIMAL:
        return SetDecimal(index, copy.ToDouble());
    case XE_VAR_CURRENCY:
        return SetCurrency(index, *copy.GetConstCurrency());
    case XE_VAR_DATE:
        return SetDate(index, *copy.GetConstDateTime());
    case XE_VAR_STRING:
        return SetStr(index, *copy.GetConstStr());
    case XE_VAR_BLOB:
        return SetBinary(index, *copy.GetConstBinary());
    default:
        break;
    }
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

int Xe_CellRow::SetInteger(int index, LONG n) {
    if (!Reset(index)) return -1;
    Tags(m_pBlock)[index] = CELL_INTEGER;
    std::memcpy(Slot(m_pBlock, index), &n, sizeof n);
    return index;
}

int Xe_CellRow::SetDecimal(int index, double x) {
    if (!Reset(index)) return -1;
    Tags(m_pBlock)[index] = CELL_DECIMAL;
    std::memcpy(Slot(m_pBlock, index), &x, sizeof x);
    return index;
}

int Xe_CellRow::SetCurrency(int index, const Xe_Currency& c) {
    if (!Reset(index)) return -1;
    Tags(m_pBlock)[index] = CELL_CURRENCY;
    ::new (Slot(m_pBlock, index)) Xe_Currency(c);
    return index;
}

int Xe_CellRow::SetDate(int index, const Xe_DateTime& d) {
    if (!Reset(index)) return -1;
    Tags(m_pBlock)[index] = CELL_DATE;
    ::new (Slot(m_pBlock, index)) Xe_DateTime(d);
    return index;
}

int Xe_CellRow::SetStr(int index, const Xe_WString& s) {
    // Shared first: s may be this very cell.
    Xe_WString keep(s);
    if (!Reset(index)) return -1;
    Tags(m_pBlock)[index] = CELL_STRING;
    ::new (Slot(m_pBlock, index)) Xe_WString(static_cast<Xe_WString&&>(keep));
    return index;
}

int Xe_CellRow::SetBinary(int index, const Xe_Buffer& b) {
    Xe_Buffer keep(b);
    if (!Reset(index)) return -1;
    Tags(m_pBlock)[index] = CELL_BLOB;
    ::new (Slot(m_pBlock, index)) Xe_Buffer(static_cast<Xe_Buffer&&>(keep));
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

Xe_Variant* Xe_CellRow::BoxCell(Block* b, int index) const {
    if (Tags(b)[index] == CELL_BOXED) return Box(index);
    Xe_Variant* box = new (std::nothrow) Xe_Variant;
    if (!box) return nullptr;
    Get(index, *box);
    FreeCell(b, index);
    Tags(b)[index] = CELL_BOXED;
    *static_cast<Xe_Variant**>(Slot(b, index)) = box;
    return box;
}

const Xe_Variant* Xe_CellRow::Lend(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return BoxCell(m_pBlock, index);
}

Xe_Variant* Xe_CellRow::Writable(int index) {
    if (index < 0) return nullptr;
    if (index >= Count() && Resize(index + 1) < 0) return nullptr;
    if (!Own(Count())) return nullptr;
    return BoxCell(m_pBlock, index);
}
