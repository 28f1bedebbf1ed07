/*
 * Keeps a list of variants on top of Xe_ObjList, which gets the shared _XeVariantHandler at
 * construction and works on untyped items. Most members only cast between the base's pointers and
 * Xe_Variant. The one with logic of its own is AddRefVar, which keeps a reference pointing at its
 * target.
 */
#include "XeClassLib/Xe_Variant.h"

#include <new>

Xe_VariantHandler::Xe_VariantHandler() : Xe_ItemHandler("Xe_Variant", 256) {}

void Xe_VariantHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_Variant*>(target)->Set(*static_cast<const Xe_Variant*>(source));
}

// Gives -1 for any pair, even an item and itself, so the result can serve neither as an equality
// test nor as a sort order.
int Xe_VariantHandler::_CompareItem(const void*, const void*) {
    return -1;
}

Xe_VariantList::Xe_VariantList() : Xe_ObjList(&Xe_Variant::_XeVariantHandler, 0) {}

Xe_VariantList::Xe_VariantList(const Xe_VariantList& other) : Xe_ObjList(other) {}

Xe_VariantList::~Xe_VariantList() = default;

void Xe_VariantList::InitWithMemory(Xe_VariantList* p) {
    if (p) ::new (p) Xe_VariantList;
}

// Ends the object's life only; the memory stays with the caller, as InitWithMemory took it from
// there.
void Xe_VariantList::FreeWithMemory(Xe_VariantList* p) {
    if (p) p->~Xe_VariantList();
}

int Xe_VariantList::Add(const Xe_Variant& v) {
    return Xe_ObjList::Add(&v);
}

int Xe_VariantList::AddLink(const Xe_Variant* v) {
    return Xe_ObjList::AddLink(const_cast<Xe_Variant*>(v));
}

// A reference with a target becomes an item referring to that same target; other variants, and
// references without one, go through Add.
int Xe_VariantList::AddRefVar(const Xe_Variant& v) {
    if (v.vt != XE_VAR_REFERENCE || !v.GetConstReference()) return Add(v);
    const int index = Xe_ObjList::Add(nullptr);
    if (index < 0) return -1;
    Xe_Variant* item = GetSafeItem(index, 0);
    if (!item) {
        // Takes the new slot out again, so that a failed call does not leave an extra item behind.
        Delete(index, 1);
        return -1;
    }
    item->SetReference(v.GetConstReference());
    return index;
}

int Xe_VariantList::Insert(int index, const Xe_Variant& v) {
    return Xe_ObjList::Insert(index, &v);
}

int Xe_VariantList::InsertLink(int index, const Xe_Variant* v) {
    return Xe_ObjList::InsertLink(index, const_cast<Xe_Variant*>(v));
}

int Xe_VariantList::Set(int index, const Xe_Variant& v, int grow) {
    return Xe_ObjList::Set(index, &v, grow);
}

int Xe_VariantList::Set(int index, const Xe_Variant* v, int grow) {
    return Xe_ObjList::Set(index, v, grow);
}

int Xe_VariantList::SetLink(int index, const Xe_Variant* v, int grow) {
    return Xe_ObjList::SetLink(index, const_cast<Xe_Variant*>(v), grow);
}

Xe_Variant* Xe_VariantList::GetItem(int index) const {
    return static_cast<Xe_Variant*>(Xe_ObjList::GetItem(index));
}

// A miss gives the shared _XeNullVariant, so callers need no null check.
const Xe_Variant* Xe_VariantList::GetItemNN(int index) const {
    const Xe_Variant* v = GetItem(index);
    return v ? v : &Xe_Variant::_XeNullVariant;
}

Xe_Variant* Xe_VariantList::GetSafeItem(int index, int create) {
    return static_cast<Xe_Variant*>(Xe_ObjList::GetSafeItem(index, create));
}

// Null leaves the list unchanged instead of emptying it.
int Xe_VariantList::Assign(const Xe_VariantList* other) {
    if (other) AssignList(*other);
    return Count();
}

int Xe_VariantList::Append(const Xe_VariantList* other) {
    if (other) AppendList(*other);
    return Count();
}

Xe_VariantList& Xe_VariantList::operator=(const Xe_VariantList& other) {
    AssignList(other);
    return *this;
}

Xe_VariantList& Xe_VariantList::operator=(const Xe_VariantList* other) {
    Assign(other);
    return *this;
}

Xe_VariantList& Xe_VariantList::operator+=(const Xe_VariantList& other) {
    AppendList(other);
    return *this;
}

Xe_VariantList& Xe_VariantList::operator+=(const Xe_VariantList* other) {
    Append(other);
    return *this;
}
