// Placeholder bodies of bind records and their list. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations replaces
// them and removes this file once it is empty.
#include "Xe_BindInfo.h"

int Xe_BindInfo::Set(const Xe_BindInfo*) {
    return 1;
}

int Xe_BindInfo::Set(const Xe_BindInfo&) {
    return 1;
}

void Xe_BindInfoHandler::_AssignItem(void*, const void*) {}

int Xe_BindInfoHandler::_CompareItem(const void*, const void*) {
    return 0;
}

int Xe_BindInfoList::Delete(const Xe_BindInfo*) {
    return -1;
}

int Xe_BindInfoList::Append(const Xe_BindInfoList*) {
    return Count();
}

int Xe_BindInfoList::Assign(const Xe_BindInfoList*) {
    return Count();
}

Xe_BindInfoList& Xe_BindInfoList::operator=(const Xe_BindInfoList*) {
    return *this;
}

const Xe_BindInfo& Xe_BindInfoList::operator[](int) const {
    static const Xe_BindInfo empty;
    return empty;
}

Xe_BindInfo* Xe_BindInfoList::GetSafeItem(int) {
    return nullptr;
}

void Xe_BindInfo::Clear() {}

int Xe_BindInfo::Compare(const Xe_BindInfo*) const {
    return 0;
}
