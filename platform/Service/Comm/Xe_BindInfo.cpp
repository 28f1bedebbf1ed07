// Bind records and their list. Two records are the same binding when they name the same
// target and the same property; the column (or variable name) does not take part.
#include "Xe_BindInfo.h"

#include "Xe_StrFunc.h"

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

int Xe_BindInfo::Compare(const Xe_BindInfo* other) const {
    if (other == this) return 0;
    if (!other) return 1;
    if (Target != other->Target) return Target < other->Target ? -1 : 1;
    const WCHAR* a = CompProp.IsEmpty() ? u"" : (const WCHAR*)CompProp;
    const WCHAR* b = other->CompProp.IsEmpty() ? u"" : (const WCHAR*)other->CompProp;
    int order = xe_stricmp2W(a, b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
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
