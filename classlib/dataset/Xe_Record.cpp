/*
 * Implements a record as a row of cells plus a row flag and an original index, and the list that
 * holds such records. Cell storage and its sharing are left to Xe_CellRow; the methods here add
 * range checks, uniform results and the upkeep of the two extra fields. The list forwards to
 * Xe_ObjList, and a column insert goes through its records one by one.
 */
#include "XeClassLib/Xe_Record.h"

#include <new>

Xe_RecordHandler::Xe_RecordHandler() : Xe_ItemHandler("Xe_Record", 128) {}

void Xe_RecordHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_Record*>(target)->Assign(static_cast<const Xe_Record*>(source));
}

// Identity only: two records with equal cells still compare as different, and -1 implies no order.
int Xe_RecordHandler::_CompareItem(const void* a, const void* b) {
    return a == b ? 0 : -1;
}

Xe_Record::Xe_Record(int count) : Xe_Record() {
    if (count > 0) AllocItems(count);
}

Xe_Record& Xe_Record::operator=(const Xe_Record& other) {
    if (this != &other) {
        Xe_CellRow::operator=(other);
        m_dwFlag = other.m_dwFlag;
        m_nOrgIdx = other.m_nOrgIdx;
    }
    return *this;
}

void Xe_Record::Clear() {
    Xe_CellRow::Clear();
    m_dwFlag = XE_ROW_NORMAL;
    m_nOrgIdx = -1;
}

void Xe_Record::Assign(const Xe_Record* other) {
    if (other == this) return;
    if (!other) {
        Clear();
        return;
    }
    // Shares first: other may be held only through this record's own values.
    Xe_CellRow::operator=(*other);
    m_dwFlag = (DWORD)other->GetType();
    m_nOrgIdx = other->m_nOrgIdx;
}

// Writes one past the last cell and returns that position, or -1 if the row refuses.
int Xe_Record::Add(const Xe_Variant& value) {
    const int n = Count();
    return Xe_CellRow::Set(n, &value) < 0 ? -1 : n;
}

int Xe_Record::Insert(int index, const Xe_Variant& value) {
    if (index < 0) return -1;
    // A far index leaves no gap: inserting at 10 in a three-cell record appends and returns 3.
    if (index >= Count()) return Add(value);
    // Copied first: value may be one of this record's cells.
    const Xe_Variant keep(value);
    if (Xe_CellRow::Insert(index) < 0) return -1;
    return Xe_CellRow::Set(index, &keep) < 0 ? -1 : index;
}

int Xe_Record::InsertNull(int index) {
    if (index < 0) return -1;
    return Xe_CellRow::Insert(index < Count() ? index : Count());
}

int Xe_Record::Delete(int index, int count) {
    if (index < 0 || index >= Count()) return -1;
    // A count of zero or less deletes nothing but still succeeds, provided the index is valid.
    if (count > 0) Xe_CellRow::Delete(index, count);
    return 0;
}

// Grows only; a smaller count leaves the cells alone. If Resize fails, the old count comes back,
// so callers must compare the result with what they asked for.
int Xe_Record::AllocItems(int count) {
    if (count <= Count()) return Count();
    return Resize(count) < 0 ? Count() : count;
}

int Xe_Record::ResetItems(int count) {
    // Cells are nulled in place only when the size fits and no other row shares them; otherwise
    // the row is dropped and allocated anew. Either way the flag and original index stay, unlike
    // in Clear.
    if (count > 0 && count == Count() && !IsShared()) {
        for (int i = 0; i < count; ++i) Xe_CellRow::Set(i, nullptr);
        return count;
    }
    Xe_CellRow::Clear();
    return AllocItems(count);
}

void Xe_Record::InitWithMemory(Xe_Record* p) {
    if (p) new (p) Xe_Record();
}

// Runs the destructor only; the memory remains the caller's to free.
void Xe_Record::FreeWithMemory(Xe_Record* p) {
    if (p) p->~Xe_Record();
}

// ---------------------------------------------------------------- list

int Xe_RecList::Insert(int index, const Xe_Record* record) {
    if (index < 0) return -1;
    return Xe_ObjList::Insert(index, record);
}

int Xe_RecList::InsertLink(int index, const Xe_Record* record) {
    if (index < 0) return -1;
    return Xe_ObjList::InsertLink(index, const_cast<Xe_Record*>(record));
}

int Xe_RecList::Set(int index, const Xe_Record* record) {
    if (index < 0 || index >= Count()) return -1;
    return Xe_ObjList::Set(index, record, 0) < 0 ? -1 : 0;
}

int Xe_RecList::SetLink(int index, const Xe_Record* record) {
    if (index < 0 || index >= Count()) return -1;
    return Xe_ObjList::SetLink(index, const_cast<Xe_Record*>(record), 0) < 0 ? -1 : 0;
}

int Xe_RecList::Assign(const Xe_RecList* other) {
    if (!other) return 0;
    AssignList(*other);
    return Count();
}

int Xe_RecList::Append(const Xe_RecList* other) {
    if (!other) return 0;
    AppendList(*other);
    return Count();
}

void Xe_RecList::InsertColumn(int index) {
    for (int i = 0; i < Count(); ++i) {
        const Xe_Record* r = GetItem(i);
        // Records too short to reach the column are skipped: for index 2, a one-cell record stays
        // as it is, while a two-cell record gains a third. Testing through GetItem avoids copying
        // a shared record that won't change.
        if (!r || r->Count() < index) continue;
        if (Xe_Record* own = GetSafeItem(i)) own->InsertNull(index);
    }
}
