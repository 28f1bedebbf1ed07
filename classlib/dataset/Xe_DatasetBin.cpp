// The binary stream: column blocks, records and dataset blocks in both layouts, and
// the whole-stream writers and readers. Big-endian throughout. First layout: 8-bit
// text in a code page, 0xFFxx markers, rows in counted sections. Second layout:
// UTF-8, 0xFExx markers, every head and record with its own byte length so a
// reader can take whole pieces of a stream that is still arriving.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <xeport/assert.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "xeport/byteorder.h"

namespace {

constexpr int kDataset1 = 0xFF01;
constexpr int kColumns1 = 0xFF08;
constexpr int kDataset2 = 0xFE01;
constexpr int kVarList2 = 0xFE10;
constexpr unsigned kUtf8 = 65001;
constexpr int kMaxText = 0xFFFF;
constexpr int kNoOrg = 0xFFFF;
constexpr int kMaxOrg = 0xFFFE;
// The largest count the second layout writes in two bytes.
constexpr int kMaxShortCount = 0x7FFF;

void PutU16(Xe_Buffer& b, unsigned v) {
    const LONG at = b.GetLength();
    b.AddSize(2);
    if (BYTE* p = b.GetSafePtr(at)) xeport::StoreBig16(p, (uint16_t)v);
}

void PutU32(Xe_Buffer& b, uint32_t v) {
    const LONG at = b.GetLength();
    b.AddSize(4);
    if (BYTE* p = b.GetSafePtr(at)) xeport::StoreBig32(p, v);
}

// A u16 count and the text's bytes; texts longer than the count can say are cut.
void PutText(Xe_Buffer& b, const Xe_WString& text, unsigned codePage) {
    const Xe_AString a(text, -1, codePage);
    const int n = a.GetLength() > kMaxText ? kMaxText : a.GetLength();
    PutU16(b, (unsigned)n);
    if (n > 0) b.Append(reinterpret_cast<const BYTE*>((const char*)a), n);
}

// Writes a second-layout length in front of the body that starts at bodyStart.
void PutLength2(Xe_Buffer& b, LONG bodyStart) {
    // The two bytes held for the length are there.
    XE_ASSERT(bodyStart >= 0 && b.GetLength() >= bodyStart + 2);
    const uint32_t n = (uint32_t)(b.GetLength() - bodyStart - 2);
    if (n < 0x8000) {
        xeport::StoreBig16(b.GetSafePtr(bodyStart), (uint16_t)n);
        return;
    }
    BYTE x[2] = {0, 0};
    b.Insert(bodyStart, x, 2);
    xeport::StoreBig32(b.GetSafePtr(bodyStart), n | 0x80000000u);
}

// Bounded reading of big-endian fields.
struct Reader {
    const BYTE* data;
    int64_t end;
    int64_t pos;
    bool Has(int64_t n) const { return pos >= 0 && end - pos >= n; }
    // The callers have made sure the field is there (Has).
    unsigned U16() {
        XE_ASSERT(Has(2));
        const unsigned v = xeport::LoadBig16(data + pos);
        pos += 2;
        return v;
    }
    uint32_t U32() {
        XE_ASSERT(Has(4));
        const uint32_t v = xeport::LoadBig32(data + pos);
        pos += 4;
        return v;
    }
    // A second-layout length (2 or 4 bytes); false when it is not all there.
    bool Length2(int64_t& n) {
        if (!Has(2)) return false;
        if (data[pos] & 0x80) {
            if (!Has(4)) return false;
            n = U32() & 0x7FFFFFFFu;
        } else {
            n = U16();
        }
        return true;
    }
};

// Columns in the order they were added (their original positions).
std::vector<const Xe_ColInfo*> ByOrder(const Xe_ColList& list) {
    std::vector<const Xe_ColInfo*> v;
    v.reserve((size_t)list.Count());
    for (int i = 0; i < list.Count(); ++i)
        if (const Xe_ColInfo* c = list.GetItem(i)) v.push_back(c);
    std::stable_sort(v.begin(), v.end(), [](const Xe_ColInfo* a, const Xe_ColInfo* b) {
        const int x = a->m_nOrgIdx < 0 ? 0x7FFF : a->m_nOrgIdx;
        const int y = b->m_nOrgIdx < 0 ? 0x7FFF : b->m_nOrgIdx;
        return x < y;
    });
    return v;
}

// Second-layout column entries between pos and end.
int ReadColumns2(Xe_ColList& list, const BYTE* data, int64_t pos, int64_t end, int sorted) {
    list.Clear();
    Reader r{data, end, pos};
    if (!r.Has(2)) return -1;
    const int count = (int)r.U16();
    for (int i = 0; i < count; ++i) {
        if (!r.Has(2)) return -1;
        const int idLength = (int)r.U16();
        if (!r.Has(idLength + 6)) return -1;
        Xe_ColInfo c;
        if (idLength > 0) c.m_strId.Set(reinterpret_cast<const char*>(data + r.pos), idLength, kUtf8);
        r.pos += idLength;
        c.m_nType = (short)r.U16();
        c.m_nSize = (short)r.U16();
        c.m_nFlags = (WORD)r.U16();
        if ((c.m_nFlags & XE_SUMM_MASK) == XE_SUMM_TEXT) {
            if (!r.Has(2)) return -1;
            const int n = (int)r.U16();
            if (!r.Has(n)) return -1;
            c.m_strSumText.Set(reinterpret_cast<const char*>(data + r.pos), n, kUtf8);
            r.pos += n;
            // The writer puts "text:" in front; the text itself is what follows.
            if (xe_strncmp2W(c.m_strSumText, u"text:", 5) == 0)
                c.m_strSumText = Xe_WString((const WCHAR*)c.m_strSumText + 5);
        }
        if (idLength == 0) continue;
        c.m_nOrgIdx = (short)i;
        if ((sorted ? list.AddForAsciiSort(&c) : list.Add(&c)) < 0) return -1;
    }
    return (int)r.pos;
}

// Text of the first 128 codes (UTF-8 and UTF-16 alike) widened into s with its
// buffer from arena; false for other text or text too long to widen here.
bool SetAsciiIn(Xe_WString& s, const BYTE* bytes, int n, Xe_SlabArena* arena) {
    constexpr int kMax = 256;
    if (n > kMax) return false;
    WCHAR wide[kMax];
    unsigned char high = 0;
    for (int k = 0; k < n; ++k) {
        high |= bytes[k];
        wide[k] = (WCHAR)bytes[k];
    }
    if (high >= 0x80) return false;
    s.SetIn(wide, n, arena);
    return true;
}

// The payload of a cell of kind code at pos (bounded by length) straight into cell i
// of row, as the variant's reader reads it: the offset past it, or -1 when it is cut
// short or is of a kind the row does not store in place (the caller then reads it
// through the cell's variant, which also leaves a cut cell as that reader leaves it).
// The first layout reads typed: an empty text is null and an infinite number stays;
// the second reads an infinite or undefined number as null.
//
// arena, when given, holds the texts that need no conversion (they then live as
// long as any copy of them, as every string does, in the rows' own chunks).
int64_t ReadPayload(Xe_CellRow& row, int i, unsigned code, const BYTE* data, int64_t length, int64_t pos,
                    unsigned codePage, int layout, Xe_SlabArena* arena = nullptr) {
    const BYTE* p = data + pos;
    const int64_t left = length - pos;
    switch (code) {
    case XE_VAR_INTEGER:
        if (left < 4) return -1;
        row.SetInteger(i, (LONG)xeport::LoadBig32(p));
        return pos + 4;
    case XE_VAR_DECIMAL: {
        if (left < 8) return -1;
        const double x = xe_bytetod(reinterpret_cast<const char*>(p));
        if (layout == 2 && !std::isfinite(x))
            row.Set(i, nullptr);
        else
            row.SetDecimal(i, x);
        return pos + 8;
    }
    case XE_VAR_CURRENCY: {
        if (left < 8) return -1;
        Xe_Currency c;
        c.SetAmount((int64_t)xeport::LoadBig64(p));
        row.SetCurrency(i, c);
        return pos + 8;
    }
    case XE_VAR_DATE: {
        if (left < 8) return -1;
        Xe_DateTime d;
        d.SetStoredValue(xe_bytetod(reinterpret_cast<const char*>(p)));
        row.SetDate(i, d);
        return pos + 8;
    }
    case XE_VAR_STRING:
    case XE_VAR_BLOB: {
        int64_t count = 0;
        int width = 2;
        if (layout == 2) {
            if (left < 2) return -1;
            if (p[0] & 0x80) {
                if (left < 4) return -1;
                count = xeport::LoadBig32(p) & 0x7FFFFFFFu;
                width = 4;
            } else {
                count = xeport::LoadBig16(p);
            }
        } else if (code == XE_VAR_STRING) {
            if (left < 2) return -1;
            count = xeport::LoadBig16(p);
        } else {
            if (left < 4) return -1;
            count = (int32_t)xeport::LoadBig32(p);
            width = 4;
            if (count < 0) return -1;
        }
        if (left - width < count) return -1;
        const BYTE* bytes = p + width;
        if (code == XE_VAR_BLOB) {
            Xe_Buffer b;
            if (count > 0) b.Set(bytes, (LONG)count);
            row.SetBinary(i, b);
        } else if (layout != 2 && count == 0) {
            row.Set(i, nullptr);
        } else {
            Xe_WString s;
            if (count > 0 && !(arena && layout == 2 && SetAsciiIn(s, bytes, (int)count, arena)))
                s.Set(reinterpret_cast<const char*>(bytes), (int)count, layout == 2 ? kUtf8 : codePage);
            if (layout != 2 && s.IsEmpty())
                row.Set(i, nullptr);
            else
                row.SetStr(i, static_cast<Xe_WString&&>(s));
        }
        return pos + width + count;
    }
    default:
        return -1;
    }
}

// A cell of the second layout at pos into cell i of row: the offset past it, or -1
// when it runs past end.
int64_t ReadCell2(const Xe_Buffer& buffer, int64_t pos, int64_t end, Xe_CellRow& row, int i,
                  Xe_SlabArena* arena = nullptr) {
    const BYTE* data = buffer.GetPtr(0);
    if (end - pos < 2) return -1;
    const unsigned code = xeport::LoadBig16(data + pos);
    if (code == XE_VAR_NULL) {
        if (row.Code(i) != XE_VAR_NULL) row.Set(i, nullptr);
        return pos + 2;
    }
    const int64_t next = ReadPayload(row, i, code, data, end, pos + 2, kUtf8, 2, arena);
    if (next >= 0) return next;
    // Kinds held as variants, and cells cut short: as the variant reads them, over
    // the whole buffer as it does.
    Xe_Variant* v = row.Writable(i);
    if (!v) return -1;
    const int read = v->Load2(buffer, (int)pos);
    return read < 0 || read > end ? -1 : read;
}

// A second-layout record body between pos and end: the row (and the original of
// an updated row when one travels with it). false for a broken body.
bool ReadRecord2(const Xe_Buffer& buffer, int64_t pos, int64_t end, Xe_Record& row, Xe_Record& org,
                 bool& hasOrg, Xe_SlabArena* arena = nullptr) {
    hasOrg = false;
    Reader r{buffer.GetPtr(0), end, pos};
    if (!r.Has(4)) return false;
    const int type = (int)r.U16();
    const int count = (int)r.U16();
    if ((int64_t)count * 2 > end - r.pos) return false;
    row.SetType(type);
    row.SetOrgIdxINT(-1);
    if (row.AllocItems(count) < count) return false;
    for (int i = 0; i < count; ++i) {
        const int64_t next = ReadCell2(buffer, r.pos, end, row, i, arena);
        if (next < 0) return false;
        r.pos = next;
    }
    if (type == XE_ROW_UPDATE) {
        if (!r.Has(2)) return false;
        if (r.U16() != (unsigned)kNoOrg) {
            hasOrg = true;
            org.SetType(XE_ROW_UPDATE);
            const int next = org.LoadOrg2(buffer, (int)r.pos, count);
            if (next <= 0 || next > end) return false;
            r.pos = next;
        }
    }
    return r.pos <= end;
}

int RowType(const Xe_Record* r) {
    return r ? r->GetType() : XE_ROW_NORMAL;
}

} // namespace

// ---------------------------------------------------------------- column blocks

int Xe_ColList::Save(Xe_Buffer& buffer, unsigned int codePage, int version) const {
    const std::vector<const Xe_ColInfo*> cols = ByOrder(*this);
    PutU16(buffer, kColumns1);
    PutU16(buffer, (unsigned)version);
    PutU16(buffer, (unsigned)cols.size());
    for (const Xe_ColInfo* c : cols) {
        PutText(buffer, c->m_strId, codePage);
        PutU16(buffer, (unsigned)(unsigned short)c->m_nType);
        PutU16(buffer, (unsigned)(unsigned short)c->m_nSize);
        if (version >= 3100) {
            PutU16(buffer, c->m_nFlags);
            if ((c->m_nFlags & XE_SUMM_MASK) == XE_SUMM_TEXT) PutText(buffer, c->m_strSumText, codePage);
        }
    }
    return buffer.GetLength();
}

int Xe_ColList::Load(const Xe_Buffer& buffer, int offset, unsigned int codePage) {
    Clear();
    const int64_t length = buffer.GetLength();
    Reader r{buffer.GetPtr(0), length, offset};
    if (!r.Has(2)) return (int)length;
    if (r.U16() != (unsigned)kColumns1) return -1;
    if (!r.Has(4)) return (int)length;
    const int version = (int)r.U16();
    const int count = (int)r.U16();
    const int fixed = version >= 3100 ? 6 : 4;
    for (int i = 0; i < count; ++i) {
        if (!r.Has(2)) return (int)length;
        const int idLength = (int)r.U16();
        if (!r.Has(idLength + fixed)) return (int)length;
        Xe_ColInfo c;
        if (idLength > 0) c.m_strId.Set(reinterpret_cast<const char*>(r.data + r.pos), idLength, codePage);
        r.pos += idLength;
        c.m_nType = (short)r.U16();
        c.m_nSize = (short)r.U16();
        if (version >= 3100) {
            c.m_nFlags = (WORD)r.U16();
            if ((c.m_nFlags & XE_SUMM_MASK) == XE_SUMM_TEXT) {
                if (!r.Has(2)) return (int)length;
                const int n = (int)r.U16();
                if (!r.Has(n)) return (int)length;
                c.m_strSumText.Set(reinterpret_cast<const char*>(r.data + r.pos), n, codePage);
                r.pos += n;
            }
        }
        if (idLength == 0) continue; // a missing column
        c.m_nOrgIdx = (short)i;
        if (Add(&c) < 0) return -1;
    }
    return (int)r.pos;
}

int Xe_ColList::Save2(Xe_Buffer& buffer, int) const {
    const std::vector<const Xe_ColInfo*> cols = ByOrder(*this);
    PutU16(buffer, (unsigned)cols.size());
    for (const Xe_ColInfo* c : cols) {
        PutText(buffer, c->m_strId, kUtf8);
        PutU16(buffer, (unsigned)(unsigned short)c->m_nType);
        PutU16(buffer, (unsigned)(unsigned short)c->m_nSize);
        PutU16(buffer, c->m_nFlags);
        if ((c->m_nFlags & XE_SUMM_MASK) == XE_SUMM_TEXT) {
            Xe_WString text(u"text:");
            text += c->m_strSumText;
            PutText(buffer, text, kUtf8);
        }
    }
    return buffer.GetLength();
}

int Xe_ColList::Load2(const Xe_Buffer& buffer, int offset, int sortedReading) {
    if (offset < 0) return -1;
    return ReadColumns2(*this, buffer.GetPtr(0), offset, buffer.GetLength(), sortedReading);
}

// ---------------------------------------------------------------- records

namespace {

int SaveRecord1(Xe_Buffer& buffer, const Xe_Record& rec, int type, int orgIndex, unsigned codePage) {
    const LONG old = buffer.GetLength();
    PutU16(buffer, (unsigned)rec.Count());
    PutU16(buffer, (unsigned)type);
    PutU16(buffer, orgIndex < 0 ? (unsigned)kNoOrg : (unsigned)(orgIndex & 0xFFFF));
    for (int i = 0; i < rec.Count(); ++i) {
        // A variant of its own for each cell: one that took a reference would write
        // the next cell through it.
        Xe_Variant v;
        rec.Get(i, v);
        if (v.Save(buffer, codePage) < 0) {
            buffer.SetSize(old);
            return -1;
        }
    }
    return buffer.GetLength();
}

// Second-layout records gathered in a block of bytes of their own and handed to the
// buffer a block at a time: a buffer grown field by field costs more than the fields.
class Records2 {
public:
    explicit Records2(Xe_Buffer& out) : m_out(out) {}
    ~Records2() { Flush(); }
    Records2(const Records2&) = delete;
    Records2& operator=(const Records2&) = delete;

    void Add(const Xe_Record& rec, int type, const Xe_Record* org, int orgIndex) {
        const size_t start = m_size;
        const int count = rec.Count();
        BYTE* p = Room(6);
        xeport::StoreBig16(p, 0);
        xeport::StoreBig16(p + 2, (uint16_t)type);
        xeport::StoreBig16(p + 4, (uint16_t)count);
        for (int i = 0; i < count; ++i) Cell(rec, i);
        if (type == XE_ROW_UPDATE) {
            xeport::StoreBig16(Room(2), org ? (uint16_t)(orgIndex & 0xFFFF) : (uint16_t)kNoOrg);
            if (org)
                for (int i = 0; i < count; ++i) Cell(*org, i);
        }
        // The body's length in front of it, in two bytes or in four with the top bit.
        const uint32_t n = (uint32_t)(m_size - start - 2);
        if (n < 0x8000) {
            xeport::StoreBig16(m_bytes.get() + start, (uint16_t)n);
        } else {
            Room(2);
            std::memmove(m_bytes.get() + start + 2, m_bytes.get() + start, m_size - 2 - start);
            xeport::StoreBig32(m_bytes.get() + start, n | 0x80000000u);
        }
        if (m_size >= kBlock) Flush();
    }

    // Hands what was gathered to the buffer; the buffer's new length.
    LONG Flush() {
        if (m_size > 0) {
            m_out.Append(m_bytes.get(), (LONG)m_size);
            m_size = 0;
        }
        return m_out.GetLength();
    }

private:
    static constexpr size_t kBlock = 1 << 16;

    // n more bytes at the end of the block, not cleared: every caller writes them.
    BYTE* Room(size_t n) {
        if (m_size + n > m_capacity) {
            const size_t capacity = std::max(m_size + n, std::max(kBlock + 4096, 2 * m_capacity));
            std::unique_ptr<BYTE[]> bigger(new BYTE[capacity]);
            if (m_size > 0) std::memcpy(bigger.get(), m_bytes.get(), m_size);
            m_bytes = std::move(bigger);
            m_capacity = capacity;
        }
        BYTE* p = m_bytes.get() + m_size;
        m_size += n;
        return p;
    }

    // Cell i of rec as the variant's writer writes it (null past the row's end). A row
    // laid out as variants is read in its variants (lending then changes nothing),
    // any other by kind, so that writing never lays a row out.
    void Cell(const Xe_CellRow& rec, int i) {
        if (rec.IsLaidOutAsVariants())
            Cell(LentCell{rec.Lend(i)});
        else
            Cell(StoredCell{rec, i});
    }

    struct LentCell {
        const Xe_Variant* v;
        unsigned short Code() const { return v ? v->vt : (unsigned short)XE_VAR_NULL; }
        LONG Integer() const { return v->ToInteger(); }
        double Decimal() const { return v->ToDouble(); }
        int64_t Amount() const { return v->GetConstCurrency()->GetAmount(); }
        double Date() const { return v->GetConstDateTime()->GetStoredValue(); }
        const Xe_WString& Str() const { return *v->GetConstStr(); }
        void Save2(Xe_Buffer& out) const { (v ? *v : Xe_Variant::_XeNullVariant).Save2(out); }
    };
    struct StoredCell {
        const Xe_CellRow& row;
        int i;
        unsigned short Code() const { return row.Code(i); }
        LONG Integer() const { return row.Integer(i); }
        double Decimal() const { return row.Decimal(i); }
        int64_t Amount() const { return row.Currency(i).GetAmount(); }
        double Date() const { return row.Date(i).GetStoredValue(); }
        const Xe_WString& Str() const { return *row.Str(i); }
        void Save2(Xe_Buffer& out) const {
            // A variant of its own for each cell: one that took a reference would
            // write the next cell through it.
            Xe_Variant v;
            row.Get(i, v);
            v.Save2(out);
        }
    };

    // Numbers, amounts, dates and ASCII texts (their own UTF-8) are written here;
    // every other value by the variant's writer.
    template <class C> void Cell(const C& c) {
        switch (c.Code()) {
        case XE_VAR_NULL: xeport::StoreBig16(Room(2), XE_VAR_NULL); return;
        case XE_VAR_INTEGER: {
            BYTE* p = Room(6);
            xeport::StoreBig16(p, XE_VAR_INTEGER);
            xeport::StoreBig32(p + 2, (uint32_t)c.Integer());
            return;
        }
        case XE_VAR_DECIMAL: {
            const double x = c.Decimal();
            if (!std::isfinite(x)) break; // infinite or undefined: null, by the variant's writer
            BYTE* p = Room(10);
            xeport::StoreBig16(p, XE_VAR_DECIMAL);
            xe_dtobyte(x, reinterpret_cast<char*>(p + 2));
            return;
        }
        case XE_VAR_CURRENCY: {
            BYTE* p = Room(10);
            xeport::StoreBig16(p, XE_VAR_CURRENCY);
            xeport::StoreBig64(p + 2, (uint64_t)c.Amount());
            return;
        }
        case XE_VAR_DATE: {
            BYTE* p = Room(10);
            xeport::StoreBig16(p, XE_VAR_DATE);
            xe_dtobyte(c.Date(), reinterpret_cast<char*>(p + 2));
            return;
        }
        case XE_VAR_STRING: {
            const Xe_WString& s = c.Str();
            const WCHAR* text = s;
            const int n = text ? s.GetLength() : 0;
            if (n > kMaxShortCount) break;
            // A 0 inside the text ends it for the converting writer: that one decides.
            int plain = 0;
            while (plain < n && text[plain] != 0 && text[plain] < 0x80) ++plain;
            if (plain < n) break;
            BYTE* p = Room(4 + (size_t)n);
            xeport::StoreBig16(p, XE_VAR_STRING);
            xeport::StoreBig16(p + 2, (uint16_t)n);
            for (int k = 0; k < n; ++k) p[4 + k] = (BYTE)text[k];
            return;
        }
        default: break;
        }
        m_cell.Empty();
        c.Save2(m_cell);
        if (const BYTE* q = m_cell.GetPtr(0)) std::memcpy(Room((size_t)m_cell.GetLength()), q, (size_t)m_cell.GetLength());
    }

    Xe_Buffer& m_out;
    std::unique_ptr<BYTE[]> m_bytes; // records not yet in the buffer
    size_t m_size = 0, m_capacity = 0;
    Xe_Buffer m_cell;          // a cell from the variant's writer
};

} // namespace

int Xe_Record::Save(Xe_Buffer& buffer, int type, unsigned int codePage) const {
    return SaveRecord1(buffer, *this, type < 0 ? GetType() : type, m_nOrgIdx, codePage);
}

int Xe_Record::Load(const Xe_Buffer& buffer, int offset, unsigned int codePage) {
    m_dwFlag = XE_ROW_NORMAL;
    m_nOrgIdx = -1;
    Reader r{buffer.GetPtr(0), buffer.GetLength(), offset};
    if (!r.Has(6)) {
        Xe_CellRow::Clear();
        return -1;
    }
    const int count = (int)r.U16();
    SetType((int)r.U16());
    const unsigned org = r.U16();
    m_nOrgIdx = org == (unsigned)kNoOrg ? -1 : (int)org;
    if ((int64_t)count * 2 > r.end - r.pos) {
        Xe_CellRow::Clear();
        return -1;
    }
    // A record made for this row (its cells already in place) keeps its buffer.
    if (ResetItems(count) < count) return -1;
    for (int i = 0; i < count; ++i) {
        if (!r.Has(2)) return -1;
        const unsigned short code = (unsigned short)r.U16();
        if (code == XE_VAR_NULL) continue;
        int64_t next = r.pos < r.end ? ReadPayload(*this, i, code, r.data, r.end, r.pos, codePage, 1) : -1;
        if (next < 0) {
            // Kinds held as variants, and cells cut short: as the variant reads them.
            Xe_Variant* v = Writable(i);
            if (!v) return -1;
            next = v->Load((short)code, buffer, (int)r.pos, codePage);
            if (next < 0) return -1;
        }
        r.pos = next;
    }
    return (int)r.pos;
}

int Xe_Record::Save2(Xe_Buffer& buffer, int type, const Xe_Record* original, int orgIndex) const {
    Records2 out(buffer);
    out.Add(*this, type < 0 ? GetType() : type, original, orgIndex);
    return out.Flush();
}

int Xe_Record::Load2(const Xe_Buffer& buffer, int offset) {
    Clear();
    Reader r{buffer.GetPtr(0), buffer.GetLength(), offset};
    int64_t n = 0;
    if (!r.Length2(n)) return 0;
    if (!r.Has(n)) return 0;
    Xe_Record org;
    bool hasOrg = false;
    if (n < 4 || !ReadRecord2(buffer, r.pos, r.pos + n, *this, org, hasOrg)) return -1;
    return (int)(r.pos + n);
}

int Xe_Record::LoadOrg2(const Xe_Buffer& buffer, int offset, int count) {
    Xe_CellRow::Clear();
    if (offset < 0) return -1;
    if (AllocItems(count) < count) return -1;
    int64_t pos = offset;
    for (int i = 0; i < count; ++i) {
        pos = ReadCell2(buffer, pos, buffer.GetLength(), *this, i);
        if (pos < 0) return -1;
    }
    return (int)pos;
}

// ---------------------------------------------------------------- dataset writers

void Xe_Dataset::CollectDeleted(Xe_PtrList& out) const {
    for (int i = 0; i < m_orgList.Count(); ++i)
        if (RowType(m_orgList.GetItem(i)) == XE_ROW_DELETE) out.Add(m_orgList.GetItem(i));
    if (out.Count() > 0 || m_nUpdate) return;
    for (int i = 0; i < m_recList.Count(); ++i)
        if (RowType(m_recList.GetItem(i)) == XE_ROW_DELETE) out.Add(m_recList.GetItem(i));
}

int Xe_Dataset::OrgIndexesFit(int mode, int firstLayout) const {
    if (mode != 1 && mode != 2) return 1;
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record* r = m_recList.GetItem(i);
        if (RowType(r) != XE_ROW_UPDATE || !m_orgList.GetItem(r->GetOrgIdx())) continue;
        if (r->GetOrgIdx() > kMaxOrg) return 0;
    }
    if (firstLayout) {
        Xe_PtrList deleted;
        CollectDeleted(deleted);
        for (int i = 0; i < deleted.Count(); ++i)
            if (static_cast<const Xe_Record*>(deleted.Items(i))->GetOrgIdx() > kMaxOrg) return 0;
    }
    return 1;
}

int Xe_Dataset::SaveHead(Xe_Buffer& buffer, unsigned int codePage, int version) const {
    if (codePage == 0) codePage = XeGetLocaleCP();
    PutU16(buffer, kDataset1);
    PutU16(buffer, (unsigned)version);
    PutU32(buffer, codePage);
    PutText(buffer, m_strId, codePage);
    m_constList.Save(buffer, codePage, version);
    return m_colList.Save(buffer, codePage, version);
}

int Xe_Dataset::SaveData(Xe_Buffer& buffer, unsigned int codePage, int mode) const {
    int count = 0;
    for (int i = 0; i < m_recList.Count(); ++i) {
        const int t = RowType(m_recList.GetItem(i));
        if (mode == 2 ? (t == XE_ROW_INSERT || t == XE_ROW_UPDATE) : t != XE_ROW_DELETE) ++count;
    }
    if (count == 0) return buffer.GetLength();
    PutU32(buffer, (uint32_t)count);
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record& r = *m_recList.GetItemNN(i);
        const int t = r.GetType();
        if (mode == 2 ? (t != XE_ROW_INSERT && t != XE_ROW_UPDATE) : t == XE_ROW_DELETE) continue;
        if (mode == 0) {
            if (SaveRecord1(buffer, r, XE_ROW_NORMAL, -1, codePage) < 0) return -1;
            continue;
        }
        const Xe_Record* org = t == XE_ROW_UPDATE ? m_orgList.GetItem(r.GetOrgIdx()) : nullptr;
        if (SaveRecord1(buffer, r, t, org ? r.GetOrgIdx() : -1, codePage) < 0) return -1;
        // The original carries the same link; readers tie it to the row it follows.
        if (org && SaveRecord1(buffer, *org, XE_ROW_UPDATE, r.GetOrgIdx(), codePage) < 0) return -1;
    }
    return buffer.GetLength();
}

int Xe_Dataset::SaveDeleteData(Xe_Buffer& buffer, unsigned int codePage) const {
    Xe_PtrList deleted;
    CollectDeleted(deleted);
    if (deleted.Count() == 0) return buffer.GetLength();
    PutU32(buffer, (uint32_t)deleted.Count());
    for (int i = 0; i < deleted.Count(); ++i) {
        const Xe_Record* r = static_cast<const Xe_Record*>(deleted.Items(i));
        if (SaveRecord1(buffer, *r, XE_ROW_DELETE, r->GetOrgIdx(), codePage) < 0) return -1;
    }
    return buffer.GetLength();
}

int Xe_Dataset::Save(Xe_Buffer& buffer, int mode, unsigned int codePage, int version) const {
    if (!IsPhysical()) return -1;
    if (!OrgIndexesFit(mode, 1)) return XE_BINSTREAM_ORGINDEX;
    if (codePage == 0) codePage = XeGetLocaleCP();
    const LONG old = buffer.GetLength();
    SaveHead(buffer, codePage, version);
    int result = SaveData(buffer, codePage, mode);
    if (result >= 0 && (mode == 1 || mode == 2)) result = SaveDeleteData(buffer, codePage);
    if (result < 0) {
        buffer.SetSize(old);
        return -1;
    }
    PutU32(buffer, 0);
    return buffer.GetLength();
}

int Xe_Dataset::SaveHead2(Xe_Buffer& buffer, int version) const {
    PutU16(buffer, kDataset2);
    PutU16(buffer, (unsigned)version);
    const LONG start = buffer.GetLength();
    PutU16(buffer, 0);
    PutText(buffer, m_strId, kUtf8);
    m_constList.Save2(buffer, kUtf8, version);
    m_colList.Save2(buffer, version);
    PutLength2(buffer, start);
    return buffer.GetLength();
}

int Xe_Dataset::SaveData2(Xe_Buffer& buffer, int mode) const {
    Records2 out(buffer);
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record& r = *m_recList.GetItemNN(i);
        const int t = r.GetType();
        if (mode == 0) {
            out.Add(r, XE_ROW_NORMAL, nullptr, 0);
            continue;
        }
        if (mode == 2 ? (t != XE_ROW_INSERT && t != XE_ROW_UPDATE) : t == XE_ROW_DELETE) continue;
        const Xe_Record* org = t == XE_ROW_UPDATE ? m_orgList.GetItem(r.GetOrgIdx()) : nullptr;
        out.Add(r, t, org, r.GetOrgIdx());
    }
    return out.Flush();
}

int Xe_Dataset::SaveDeleteData2(Xe_Buffer& buffer) const {
    Xe_PtrList deleted;
    CollectDeleted(deleted);
    Records2 out(buffer);
    for (int i = 0; i < deleted.Count(); ++i)
        out.Add(*static_cast<const Xe_Record*>(deleted.Items(i)), XE_ROW_DELETE, nullptr, 0);
    return out.Flush();
}

int Xe_Dataset::Save2(Xe_Buffer& buffer, int mode, int version) const {
    if (!IsPhysical()) return -1;
    if (IsLinkedLive()) {
        // Rows come from the nodes: no row types, originals or deleted rows; the
        // end mark is the node writer's.
        SaveHead2(buffer, version);
        return SaveData2ByLink(buffer, mode);
    }
    if (!OrgIndexesFit(mode, 0)) return XE_BINSTREAM_ORGINDEX;
    SaveHead2(buffer, version);
    SaveData2(buffer, mode);
    if (mode == 1 || mode == 2) SaveDeleteData2(buffer);
    PutU32(buffer, 0);
    return buffer.GetLength();
}

int Xe_Dataset::SaveNext(Xe_Buffer& buffer, unsigned int codePage, int start, int count) const {
    if (!IsPhysical()) return -1;
    if (codePage == 0) codePage = XeGetLocaleCP();
    const int rows = m_recList.Count();
    if (start < 0) start = 0;
    const int end = count < 0 || count > rows - start ? rows : start + count;
    if (end <= start) return buffer.GetLength();
    const LONG old = buffer.GetLength();
    PutU32(buffer, (uint32_t)(end - start));
    for (int i = start; i < end; ++i) {
        if (SaveRecord1(buffer, *m_recList.GetItemNN(i), XE_ROW_NORMAL, -1, codePage) < 0) {
            buffer.SetSize(old);
            return -1;
        }
    }
    return buffer.GetLength();
}

int Xe_Dataset::SaveNext2(Xe_Buffer& buffer, int start, int count, int withHead, int withEnd,
                          unsigned int version, int) const {
    if (!IsPhysical()) return -1;
    if (version <= 3100) return SaveNext(buffer, XeGetLocaleCP(), start, count);
    if (version > 4000) return buffer.GetLength();
    if (withHead) SaveHead2(buffer, (int)version);
    const int rows = m_recList.Count();
    if (start < 0) start = 0;
    const int end = count < 0 || count > rows - start ? rows : start + count;
    {
        Records2 out(buffer);
        for (int i = start; i < end; ++i) out.Add(*m_recList.GetItemNN(i), XE_ROW_NORMAL, nullptr, 0);
    }
    if (withEnd == 1) PutU32(buffer, 0);
    return buffer.GetLength();
}

// ---------------------------------------------------------------- dataset readers

int Xe_Dataset::LoadHead(const Xe_Buffer& buffer, int offset) {
    const int64_t length = buffer.GetLength();
    Reader r{buffer.GetPtr(0), length, offset};
    if (!r.Has(2)) return (int)length;
    if (r.U16() != (unsigned)kDataset1) return -1;
    if (!r.Has(8)) return (int)length;
    r.U16(); // version
    unsigned codePage = r.U32();
    if (codePage == 0) codePage = XeGetLocaleCP();
    if (codePage == 1200) codePage = kUtf8;
    m_nCodePage = codePage;
    const int idLength = (int)r.U16();
    if (!r.Has(idLength)) return (int)length;
    if (idLength > 0) m_strId.Set(reinterpret_cast<const char*>(r.data + r.pos), idLength, codePage);
    r.pos += idLength;
    int next = m_constList.Load(buffer, (int)r.pos, codePage);
    if (next < 0) {
        ClearAll();
        return next;
    }
    if (next >= length) return (int)length;
    next = m_colList.Load(buffer, next, codePage);
    if (next < 0) ClearAll();
    return next;
}

int Xe_Dataset::LoadData(const Xe_Buffer& buffer, int offset, int& count) {
    count = 0;
    const int64_t length = buffer.GetLength();
    Reader r{buffer.GetPtr(0), length, offset};
    if (!r.Has(4)) return (int)length;
    const int64_t rows = (int32_t)r.U32();
    count = (int)rows;
    if (rows <= 0) return (int)r.pos;
    const auto broken = [&]() {
        ClearAll();
        return -1;
    };
    for (int64_t k = 0; k < rows; ++k) {
        if (r.pos >= length) return (int)length; // cut short between records
        // The row is made in place with the cell count its record gives.
        int cells = r.Has(2) ? (int)xeport::LoadBig16(r.data + r.pos) : 0;
        if ((int64_t)cells * 2 > length - r.pos - 6) cells = 0; // refused by Load below
        const int stored = PlaceNewRecord(m_recList, m_recList.Count(), cells, XE_ROW_NORMAL);
        if (stored < 0) return broken();
        Xe_Record& row = *m_recList.GetItem(stored);
        const int next = row.Load(buffer, (int)r.pos, m_nCodePage);
        if (next < 0) return broken();
        r.pos = next;
        const int type = row.GetType();
        if (type == XE_ROW_DELETE) {
            const int kept = m_orgList.AddLink(&row);
            m_recList.Delete(stored, 1);
            if (kept < 0) return broken();
            continue;
        }
        if (type == XE_ROW_UPDATE && row.GetOrgIdx() >= 0) {
            Xe_Record org;
            const int after = org.Load(buffer, (int)r.pos, m_nCodePage);
            if (after < 0) return broken();
            r.pos = after;
            org.SetOrgIdxINT(stored);
            const int at = m_orgList.Add(&org);
            if (at < 0) return broken();
            row.SetOrgIdxINT(at);
        } else if (type == XE_ROW_UPDATE) {
            row.SetOrgIdxINT(-1);
        }
        if (type == XE_ROW_INSERT) ++m_nInsertCount;
    }
    return (int)r.pos;
}

int Xe_Dataset::LoadHead2(const Xe_Buffer& buffer, int offset, int sortedReading) {
    const int64_t length = buffer.GetLength();
    Reader r{buffer.GetPtr(0), length, offset};
    if (!r.Has(2)) return 0;
    if (r.U16() != (unsigned)kDataset2) return -1;
    if (!r.Has(2)) return 0;
    r.U16(); // version
    int64_t headLength = 0;
    if (!r.Length2(headLength)) return 0;
    if (!r.Has(headLength)) return 0;
    const int64_t end = r.pos + headLength;
    const auto broken = [&]() {
        ClearAll();
        return -1;
    };
    if (!r.Has(2) || end - r.pos < 2) return broken();
    const int idLength = (int)r.U16();
    if (end - r.pos < idLength) return broken();
    if (idLength > 0) m_strId.Set(reinterpret_cast<const char*>(r.data + r.pos), idLength, kUtf8);
    r.pos += idLength;
    // The constant columns are read from a copy of the head alone, so that no value
    // reaches past it.
    const Xe_Buffer head(r.data + r.pos, (LONG)(end - r.pos));
    const int used = m_constList.Load2(head, 0, kUtf8);
    if (used <= 0) return broken();
    r.pos += used;
    const int next = ReadColumns2(m_colList, r.data, r.pos, end, sortedReading);
    if (next < 0) return broken();
    m_nCodePage = kUtf8;
    return (int)end;
}

namespace {

// The whole records from pos up to the end mark, the first one cut short or the
// first too short to hold a row: room for them is made once instead of by repeated
// growth, and never for more rows than the bytes can make.
int WholeRecords2(const BYTE* data, int64_t length, int64_t pos) {
    Reader r{data, length, pos};
    int records = 0;
    while (r.pos < length && records < INT_MAX) {
        int64_t n = 0;
        if (!r.Length2(n) || n < 4 || !r.Has(n)) break;
        r.pos += n;
        ++records;
    }
    return records;
}

} // namespace

int Xe_Dataset::LoadData2(const Xe_Buffer& buffer, int offset, int& count, int& done) {
    done = 0;
    const int64_t length = buffer.GetLength();
    Reader r{buffer.GetPtr(0), length, offset < 0 ? 0 : offset};
    if (const int records = WholeRecords2(r.data, length, r.pos); records > 1 && m_recList.Count() < INT_MAX - records)
        m_recList.ReserveIn(m_rowArena, m_recList.Count() + records);
    while (r.pos < length) {
        const int64_t start = r.pos;
        int64_t n = 0;
        if (!r.Length2(n)) return (int)start;
        const bool shortForm = !(r.data[start] & 0x80);
        if (n == 0 && shortForm) {
            if (!r.Has(2)) return (int)start;
            done = 1;
            return (int)(r.pos + 2);
        }
        if (!r.Has(n)) return (int)start;
        // The row is made in place with the cell count its body gives (after the
        // row type); a body too short for it is refused by the reader below.
        int cells = n >= 4 ? (int)xeport::LoadBig16(r.data + r.pos + 2) : 0;
        if ((int64_t)cells * 2 > n - 4) cells = 0;
        const int stored = PlaceNewRecord(m_recList, m_recList.Count(), cells, XE_ROW_NORMAL);
        Xe_Record org;
        bool hasOrg = false;
        if (stored < 0 || !ReadRecord2(buffer, r.pos, r.pos + n, *m_recList.GetItem(stored), org, hasOrg, &m_rowArena)) {
            ClearAll();
            return -1;
        }
        Xe_Record& row = *m_recList.GetItem(stored);
        r.pos += n;
        ++count;
        const int type = row.GetType();
        if (type == XE_ROW_DELETE) {
            m_orgList.AddLink(&row);
            m_recList.Delete(stored, 1);
            continue;
        }
        if (hasOrg) {
            org.SetOrgIdxINT(stored);
            row.SetOrgIdxINT(m_orgList.Add(&org));
        }
        if (type == XE_ROW_INSERT) ++m_nInsertCount;
    }
    return (int)length;
}

void Xe_Dataset::AfterPiece() {
    DropViews();
    // The grouping is recalculated with the groups; Regroup is their hook.
    if (m_strFilter.IsEmpty() && !m_strGroupKey.IsEmpty()) Regroup();
}

int Xe_Dataset::LoadNext(const Xe_Buffer& buffer, int offset, int& count) {
    const int next = LoadData(buffer, offset, count);
    AfterPiece();
    return next;
}

int Xe_Dataset::LoadNext2(const Xe_Buffer& buffer, int offset, int& count, int& done) {
    const int next = LoadData2(buffer, offset, count, done);
    AfterPiece();
    return next;
}

int Xe_Dataset::LoadBlock(const Xe_Buffer& buffer, int offset) {
    const int64_t length = buffer.GetLength();
    if (offset < 0 || length - offset < 2) return -1;
    if (xeport::LoadBig16(buffer.GetPtr(offset)) == (unsigned)kDataset2) {
        const int next = LoadHead2(buffer, offset, 0);
        if (next <= 0) return next;
        int count = 0, done = 0;
        return LoadData2(buffer, next, count, done);
    }
    int pos = LoadHead(buffer, offset);
    while (pos >= 0 && pos < length) {
        int count = 0;
        pos = LoadData(buffer, pos, count);
        if (count <= 0) break;
    }
    return pos;
}

int Xe_Dataset::Load(const Xe_Buffer& buffer, int offset) {
    if (!IsPhysical()) return -1;
    ClearAll();
    const int next = LoadBlock(buffer, offset);
    if (m_strFilter.IsEmpty() && !m_strGroupKey.IsEmpty()) Regroup();
    return next;
}

int Xe_Dataset::LoadDataBin(const Xe_Buffer& buffer, int clear) {
    if (!IsPhysical()) return -1;
    if (clear) ClearAll();
    const int next = LoadBlock(buffer, 0);
    if (!m_strGroupKey.IsEmpty()) Regroup();
    return next;
}

// ---------------------------------------------------------------- whole streams

int XeBinStreamSave(const Xe_VariableList& variables, Xe_DatasetList& datasets, Xe_Buffer& out,
                    unsigned int codePage, int version, int mode) {
    out.Empty();
    if (datasets.Count() >= 0xFFFF) return -1;
    PutU16(out, (unsigned)(datasets.Count() + 1));
    if (version < 4000)
        variables.Save(out, codePage, version);
    else
        variables.Save2(out, codePage, version);
    for (int i = 0; i < datasets.Count(); ++i) {
        const Xe_Dataset& d = *datasets.GetItemNN(i);
        const int r = version < 4000 ? d.Save(out, mode, codePage, version) : d.Save2(out, mode, version);
        if (r < 0) {
            out.Empty();
            return r;
        }
    }
    return out.GetLength();
}

int XeBinStreamSave2(const Xe_VariableList& variables, Xe_DatasetList& datasets, short dataCount,
                     Xe_Buffer& out, int version, int mode, int whole) {
    if (version < 4000) return XeBinStreamSave(variables, datasets, out, XeGetLocaleCP(), version, mode);
    if (version != 4000) return -1;
    out.Empty();
    out.Append(reinterpret_cast<const BYTE*>(&dataCount), 2);
    variables.Save2(out, kUtf8, version);
    if (dataCount == 0) return out.GetLength();
    const int n = datasets.Count();
    for (int i = 0; i < n; ++i) {
        const Xe_Dataset& d = *datasets.GetItemNN(i);
        int r;
        if (i < n - 1 || whole)
            r = d.Save2(out, mode, version);
        else
            r = d.SaveNext2(out, 0, -1, 1, 0, (unsigned)version);
        if (r < 0) {
            out.Empty();
            return -1;
        }
    }
    return out.GetLength();
}

int XeBinStreamLoad(Xe_VariableList& variables, Xe_DatasetList& datasets, const Xe_Buffer& in,
                    unsigned int codePage) {
    variables.Clear();
    datasets.Clear();
    const int length = in.GetLength();
    if (length < 4) return -1;
    const unsigned word = xeport::LoadBig16(in.GetPtr(2));
    if (word == (unsigned)kVarList2 || word == (unsigned)kDataset2) {
        Xe_WString id;
        int phase = 0;
        return XeBinStreamLoad2(variables, datasets, in, id, phase);
    }
    const int dataCount = (int)xeport::LoadBig16(in.GetPtr(0));
    int pos = variables.Load(in, 2, codePage);
    if (pos < 0) {
        variables.Clear();
        return -1;
    }
    if (dataCount < 1) return XE_ERR_DATACOUNT;
    while (pos < length) {
        Xe_Dataset* d = datasets.GetSafeItem(datasets.Count(), 1);
        if (!d) return -1;
        const int next = d->Load(in, pos);
        if (next < 0) return next;
        if (next <= pos) break;
        pos = next;
    }
    return datasets.Count();
}

int XeBinStreamLoad2(Xe_VariableList& variables, Xe_DatasetList& datasets, const Xe_Buffer& in,
                     Xe_WString& datasetId, int& phase) {
    phase = 0;
    variables.Clear();
    datasets.Clear();
    const int length = in.GetLength();
    if (length < 4) return -1;
    const unsigned word = xeport::LoadBig16(in.GetPtr(2));
    if (word != (unsigned)kVarList2 && word != (unsigned)kDataset2) {
        const int r = XeBinStreamLoad(variables, datasets, in, XeGetLocaleCP());
        phase = r >= 0 ? XE_PHASE_DATA : 0;
        return r;
    }
    const int dataCount = (int)xeport::LoadBig16(in.GetPtr(0));
    phase = XE_PHASE_START;
    // A stream may start with its first dataset block when it has no variables.
    int pos = word == (unsigned)kDataset2 ? 2 : variables.Load2(in, 2, kUtf8);
    if (pos < 0) {
        variables.Clear();
        return pos;
    }
    if (pos == 0) return dataCount; // the variable block is not all there yet
    if (dataCount < 1) {
        phase = XE_PHASE_END;
        return XE_ERR_DATACOUNT;
    }
    for (;;) {
        phase = XE_PHASE_HEAD;
        if (pos >= length) return dataCount;
        Xe_Dataset* d = datasets.GetSafeItem(datasets.Count(), 1);
        if (!d) return -1;
        const int next = d->LoadHead2(in, pos, 1);
        if (next < 0) {
            phase = XE_PHASE_ERROR;
            return next;
        }
        if (next == 0) {
            phase = XE_PHASE_ERROR;
            return -1;
        }
        datasetId = d->m_strId;
        phase = XE_PHASE_DATA;
        if (next >= length) return dataCount;
        int count = 0, done = 0;
        pos = d->LoadData2(in, next, count, done);
        if (pos < 0) {
            phase = XE_PHASE_ERROR;
            return pos;
        }
        if (!done) return dataCount;
        if (dataCount <= datasets.Count() + 1) {
            phase = XE_PHASE_END;
            return dataCount;
        }
    }
}
