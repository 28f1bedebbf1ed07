// Dataset rows: the value buffer list, the record with its flag word and original
// index, and the record list.
//
// Flag word: the row type in the low byte, the filter mark 0x100, the selection
// mark 0x1000; bits 16 to 31 stay 0. The original index ties an updated row to its
// saved original, and a deleted row to the place it had among the stored rows; it
// is a full 32-bit value.
#pragma once

#include "XeClassLib/Xe_CellRow.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeClassLib/Xe_Variant.h"

// Row types.
enum : int {
    XE_ROW_NORMAL = 1,
    XE_ROW_INSERT = 2,
    XE_ROW_UPDATE = 4,
    XE_ROW_DELETE = 8,
    XE_ROW_SUBSUM = 16,
};

enum : DWORD { XE_REC_FILTER = 0x100, XE_REC_SELECT = 0x1000, XE_REC_MARKS = 0xFF00 };

// Variants stored by value side by side in one shared buffer.
class XE_CLASS_API Xe_VariantBufList : public Xe_ObjBufList {
public:
    Xe_VariantBufList() : Xe_ObjBufList(&Xe_Variant::_XeVariantHandler, sizeof(Xe_Variant)) {}
    Xe_VariantBufList(const Xe_VariantBufList& other) : Xe_ObjBufList(other) {}
    ~Xe_VariantBufList() = default;

    Xe_Variant* GetItem(int index) const {
        return static_cast<Xe_Variant*>(Xe_ObjBufList::GetItem(index));
    }
    Xe_Variant* operator[](int index) const { return GetItem(index); }
    const Xe_Variant* GetItemNN(int index) const {
        const Xe_Variant* v = GetItem(index);
        return v ? v : &Xe_Variant::_XeNullVariant;
    }
    Xe_Variant* GetSafeItem(int index, int grow) {
        return static_cast<Xe_Variant*>(Xe_ObjBufList::GetSafeItem(index, grow));
    }
    int Set(int index, const Xe_Variant* value, int grow) { return Xe_ObjBufList::Set(index, value, grow); }
    int Set(int index, const Xe_Variant& value, int grow) { return Xe_ObjBufList::Set(index, &value, grow); }
    int Add(const Xe_Variant& value) { return Xe_ObjBufList::Add(&value); }
    int Insert(int index, const Xe_Variant& value) { return Xe_ObjBufList::Insert(index, &value); }
    // A null value at index (appended past the end).
    int InsertNull(int index) { return Xe_ObjBufList::Insert(index, nullptr); }

    Xe_VariantBufList& operator=(const Xe_VariantBufList& other) {
        AssignList(other);
        return *this;
    }
    Xe_VariantBufList& operator=(const Xe_VariantBufList* other) {
        if (other) AssignList(*other);
        return *this;
    }
    Xe_VariantBufList& operator+=(const Xe_VariantBufList& other) {
        AppendList(other);
        return *this;
    }
    Xe_VariantBufList& operator+=(const Xe_VariantBufList* other) {
        if (other) AppendList(*other);
        return *this;
    }
    int Assign(const Xe_VariantBufList* other) {
        if (other) AssignList(*other);
        return Count();
    }
    int Append(const Xe_VariantBufList* other) {
        if (other) AppendList(*other);
        return Count();
    }
};

class Xe_Record;

class XE_CLASS_API Xe_RecordHandler : public Xe_ItemHandler<Xe_Record> {
public:
    Xe_RecordHandler();
    void _AssignItem(void* target, const void* source) override;
    // Records have no order: 0 for the same record, else -1.
    int _CompareItem(const void* a, const void* b) override;
};

// A record's cells are stored by kind (Xe_CellRow); the forms that hand out a cell's
// address lend a variant that stays valid until the cell is next written. Index
// rules and return values are those of the variant list records were before.
class XE_CLASS_API Xe_Record : public Xe_CellRow {
public:
    Xe_Record() : m_dwFlag(XE_ROW_NORMAL), m_nOrgIdx(-1) {}
    explicit Xe_Record(int count);
    // Shares the values; the whole flag word and the original index are copied.
    Xe_Record(const Xe_Record& other) = default;
    Xe_Record& operator=(const Xe_Record& other);
    ~Xe_Record() = default;

    void Clear();
    // Row type (marks not taken), original index and values (shared) of other.
    void Assign(const Xe_Record* other);

    int GetType() const { return (int)(m_dwFlag & 0xFF); }
    void SetType(int type) { m_dwFlag = (m_dwFlag & XE_REC_MARKS) | (DWORD)(type & 0xFF); }
    int GetFilter() const { return (int)(m_dwFlag & XE_REC_FILTER); }
    void SetFilter(int on) { m_dwFlag = (m_dwFlag & 0xF0FF) | (on ? (DWORD)XE_REC_FILTER : 0u); }
    int GetSelect() const { return (int)(m_dwFlag & XE_REC_SELECT); }
    void SetSelect(int on) { m_dwFlag = (m_dwFlag & 0x0FFF) | (on ? (DWORD)XE_REC_SELECT : 0u); }
    DWORD GetFlag() const { return m_dwFlag; }
    void SetFlag(DWORD flag) { m_dwFlag = flag & 0xFFFF; }

    int GetOrgIdx() const { return m_nOrgIdx; }
    void SetOrgIdx(short index) { m_nOrgIdx = index; }
    void SetOrgIdxINT(int index) { m_nOrgIdx = index; }

    // ---- cells by address (lent; see above); null out of range
    Xe_Variant* GetItem(int index) const { return const_cast<Xe_Variant*>(Lend(index)); }
    Xe_Variant* operator[](int index) const { return GetItem(index); }
    const Xe_Variant* GetItemNN(int index) const {
        const Xe_Variant* v = Lend(index);
        return v ? v : &Xe_Variant::_XeNullVariant;
    }
    // A writable cell of this record's own; past the end made only with grow.
    Xe_Variant* GetSafeItem(int index, int grow) {
        if (index < 0 || (index >= Count() && !grow)) return nullptr;
        return Writable(index);
    }
    Xe_Variant* GetSafeItem(int index) { return GetSafeItem(index, 1); }

    // ---- cells by value
    // A copy of value at index (null: a null cell); past the end only with grow.
    // 0, or -1.
    int Set(int index, const Xe_Variant* value, int grow) {
        if (index < 0 || (index >= Count() && !grow)) return -1;
        return Xe_CellRow::Set(index, value) < 0 ? -1 : 0;
    }
    int Set(int index, const Xe_Variant& value, int grow) { return Set(index, &value, grow); }
    // Grows the record to reach index and stores a copy (null: a null cell).
    int SetColumn(int index, const Xe_Variant* value) { return Set(index, value, 1); }
    // The new cell's index, or -1.
    int Add(const Xe_Variant& value);
    // At or past the end: appended.
    int Insert(int index, const Xe_Variant& value);
    int InsertNull(int index);
    // -1 for an index out of range, else 0.
    int Delete(int index, int count);
    // At least count cells (new ones null); the count.
    int AllocItems(int count);
    int AllocItemsIn(Xe_SlabArena& arena, int count) {
        return Count() == 0 && count > 0 ? ResizeIn(arena, count) : AllocItems(count);
    }
    // count null cells.
    int ResetItems(int count);

    static void InitWithMemory(Xe_Record* p);
    static void FreeWithMemory(Xe_Record* p);

    // Records of the binary stream (a type of -1: the record's own). Writers give
    // the buffer's new length (-1 when the buffer cannot grow); readers the offset
    // after the record, 0 when the data stops inside it (second layout), or a
    // negative value for a broken record.
    int Save(Xe_Buffer& buffer, int type, unsigned int codePage) const;
    int Load(const Xe_Buffer& buffer, int offset, unsigned int codePage);
    // orgIndex: the 16-bit original index written after an updated row's values.
    int Save2(Xe_Buffer& buffer, int type, const Xe_Record* original, int orgIndex = 0) const;
    int Load2(const Xe_Buffer& buffer, int offset);
    // count values of the second layout at offset into this record.
    int LoadOrg2(const Xe_Buffer& buffer, int offset, int count);

    static Xe_Record _XeNullRecord;
    static Xe_RecordHandler _XeRecordHandler;

protected:
    DWORD m_dwFlag;
    int m_nOrgIdx;
};

class XE_CLASS_API Xe_RecList : public Xe_ObjList {
public:
    Xe_RecList() : Xe_ObjList(&Xe_Record::_XeRecordHandler, 0) {}
    Xe_RecList(const Xe_RecList& other) : Xe_ObjList(other) {}
    Xe_RecList& operator=(const Xe_RecList& other) {
        AssignList(other);
        return *this;
    }
    ~Xe_RecList() = default;

    int Add(const Xe_Record* record) { return Xe_ObjList::Add(record); }
    int AddLink(const Xe_Record* record) { return Xe_ObjList::AddLink(const_cast<Xe_Record*>(record)); }
    // At or past the end: appended; -1 for a negative index.
    int Insert(int index, const Xe_Record* record);
    int InsertLink(int index, const Xe_Record* record);
    // An existing index only; 0, or -1.
    int Set(int index, const Xe_Record* record);
    int SetLink(int index, const Xe_Record* record);

    Xe_Record* GetItem(int index) const { return static_cast<Xe_Record*>(Xe_ObjList::GetItem(index)); }
    const Xe_Record* GetItemNN(int index) const {
        const Xe_Record* r = GetItem(index);
        return r ? r : &Xe_Record::_XeNullRecord;
    }
    const Xe_Record& operator[](int index) const { return *GetItemNN(index); }
    Xe_Record* GetSafeItem(int index) { return static_cast<Xe_Record*>(Xe_ObjList::GetSafeItem(index, 0)); }
    // The copy of a shared record made in arena.
    Xe_Record* GetSafeItem(int index, Xe_SlabArena& arena) {
        return static_cast<Xe_Record*>(Xe_ObjList::GetSafeItemIn(index, 0, &arena));
    }

    int Assign(const Xe_RecList* other);
    int Append(const Xe_RecList* other);
    // A null value at index in every record that holds at least index values.
    void InsertColumn(int index);
};
