// Bind records and their list. Two records are the same binding when they name the same
// target and the same property; the column (or variable name) does not take part.
#include "XePlatformLib/Xe_BindInfo.h"

#include "XeBaseLib/Xe_StrFunc.h"

void Xe_BindInfo::Clear() {
    ColumnID.Empty();
    CompProp.Empty();
    Target = nullptr;
    IsDataset = 0;
}

int Xe_BindInfo::Set(const Xe_BindInfo* other) {
    if (!other) return 0;
    if (other != this) *this = *other;
    return 1;
}

int Xe_BindInfo::Set(const Xe_BindInfo& other) {
    return Set(&other);
}

namespace {

// The same record, else the target address, else the property on code units.
template <class R>
int CompareRecords(const R* self, const R* other) {
    if (other == self) return 0;
    if (!other) return 1;
    if (self->Target != other->Target) return self->Target < other->Target ? -1 : 1;
    const WCHAR* a = self->CompProp.IsEmpty() ? u"" : (const WCHAR*)self->CompProp;
    const WCHAR* b = other->CompProp.IsEmpty() ? u"" : (const WCHAR*)other->CompProp;
    int order = xe_stricmp2W(a, b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace

int Xe_BindInfo::Compare(const Xe_BindInfo* other) const {
    return CompareRecords(this, other);
}

void Xe_BindInfoHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_BindInfo*>(target)->Set(static_cast<const Xe_BindInfo*>(source));
}

int Xe_BindInfoHandler::_CompareItem(const void* a, const void* b) {
    return static_cast<const Xe_BindInfo*>(a)->Compare(static_cast<const Xe_BindInfo*>(b));
}

int Xe_BindInfoList::Delete(const Xe_BindInfo* record) {
    for (int i = 0, n = Count(); i < n; ++i) {
        auto* item = static_cast<const Xe_BindInfo*>(GetItem(i));
        if (item && item->Compare(record) == 0) {
            Xe_ObjList::Delete(i, 1);
            return i;
        }
    }
    return -1;
}

int Xe_BindInfoList::Append(const Xe_BindInfoList* other) {
    if (other && other != this) AppendList(*other);
    return Count();
}

int Xe_BindInfoList::Assign(const Xe_BindInfoList* other) {
    if (other && other != this) AssignList(*other);
    return Count();
}

Xe_BindInfoList& Xe_BindInfoList::operator=(const Xe_BindInfoList* other) {
    Assign(other);
    return *this;
}

const Xe_BindInfo& Xe_BindInfoList::operator[](int index) const {
    static const Xe_BindInfo empty;
    auto* item = static_cast<const Xe_BindInfo*>(GetItem(index));
    return item ? *item : empty;
}

Xe_BindInfo* Xe_BindInfoList::GetSafeItem(int index) {
    return static_cast<Xe_BindInfo*>(GetItem(index));
}

// ---- what a data object keeps of the datasets it feeds

void Xe_BindDSInfo::Clear() {
    ColumnID.Empty();
    CompProp.Empty();
    Target = nullptr;
}

int Xe_BindDSInfo::Set(const Xe_BindDSInfo* other) {
    if (!other) return 0;
    if (other != this) *this = *other;
    return 1;
}

int Xe_BindDSInfo::Set(const Xe_BindDSInfo& other) {
    return Set(&other);
}

int Xe_BindDSInfo::Compare(const Xe_BindDSInfo* other) const {
    return CompareRecords(this, other);
}

void Xe_BindDSInfoHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_BindDSInfo*>(target)->Set(static_cast<const Xe_BindDSInfo*>(source));
}

int Xe_BindDSInfoHandler::_CompareItem(const void* a, const void* b) {
    return static_cast<const Xe_BindDSInfo*>(a)->Compare(static_cast<const Xe_BindDSInfo*>(b));
}

int Xe_BindDSInfoList::Delete(const Xe_BindDSInfo* record) {
    for (int i = 0, n = Count(); i < n; ++i) {
        auto* item = static_cast<const Xe_BindDSInfo*>(GetItem(i));
        if (item && item->Compare(record) == 0) {
            Xe_ObjList::Delete(i, 1);
            return i;
        }
    }
    return -1;
}

int Xe_BindDSInfoList::Append(const Xe_BindDSInfoList* other) {
    if (other && other != this) AppendList(*other);
    return Count();
}

int Xe_BindDSInfoList::Assign(const Xe_BindDSInfoList* other) {
    if (other && other != this) AssignList(*other);
    return Count();
}

Xe_BindDSInfoList& Xe_BindDSInfoList::operator=(const Xe_BindDSInfoList* other) {
    Assign(other);
    return *this;
}

const Xe_BindDSInfo& Xe_BindDSInfoList::operator[](int index) const {
    static const Xe_BindDSInfo empty;
    auto* item = static_cast<const Xe_BindDSInfo*>(GetItem(index));
    return item ? *item : empty;
}

Xe_BindDSInfo* Xe_BindDSInfoList::GetSafeItem(int index) {
    return static_cast<Xe_BindDSInfo*>(GetItem(index));
}
