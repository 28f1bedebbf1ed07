// Placeholder bodies of group transactions and their slot lists. Each answers the base
// value the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_GroupTransaction.h"

// Gives group transactions and their slot lists fixed answers that do not depend on the arguments.
// No body stores anything, calls another one or writes through a reference or pointer it receives,
// so the calls need no order, and an output such as the variant of GetProperty keeps whatever the
// caller put there. Failed and not-found answers are negative or null, while the set_ members, the
// clearing calls, CountTR and CountGroup answer 0. The one body that reads object state is
// Xe_PtrTRList::Grow.
LONG Xe_GroupTransactionObject::GetProperty(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

LONG Xe_GroupTransactionObject::SetProperty(const Xe_WString&, const Xe_VariantList*,
                                            const Xe_Variant&) {
    return -2;
}

// A fixed 7, not worked out from the table GetObjPropertyMap returns; the 21 of
// GetObjMethodMapCount is a constant in the same way.
int Xe_GroupTransactionObject::GetObjPropMapCount() {
    return 7;
}

int Xe_GroupTransactionObject::GetObjMethodMapCount() {
    return 21;
}

LONG Xe_GroupTransactionObject::AddTR(Xe_Container*, const Xe_WString&, const Xe_WString&,
                                      const Xe_WString&, const Xe_WString&, const Xe_WString&,
                                      const Xe_WString&, const Xe_WString&, int) {
    return -1;
}

LONG Xe_GroupTransactionObject::SetTR(int, Xe_Container*, const Xe_WString&, const Xe_WString&,
                                      const Xe_WString&, const Xe_WString&, const Xe_WString&,
                                      const Xe_WString&, const Xe_WString&, int) {
    return -1;
}

// -1 lies outside the non-negative indexes, so a caller can tell it from a match in slot 0.
int Xe_GroupTransactionObject::FindTR(const Xe_WString&) const {
    return -1;
}

LONG Xe_GroupTransactionObject::DelTR(int) {
    return -1;
}

LONG Xe_GroupTransactionObject::AddGroup(Xe_Container*, Xe_GroupTransactionObject*) {
    return -1;
}

LONG Xe_GroupTransactionObject::DelGroup(int, int) {
    return -1;
}

int Xe_GroupTransactionObject::SetTRStatGroup(int, int) {
    return -1;
}

// Answers 1 whatever the arguments, so a caller that tests for non-zero takes its true branch.
int Xe_GroupTransactionObject::CheckTRStatAll(int, int) const {
    return 1;
}

int Xe_PtrTRList::Find(const Xe_WString&, int) const {
    return -1;
}

int Xe_PtrTRList::GetFreeIndex() const {
    return -1;
}

// The argument is ignored: with m_nSize at 8, Grow(32) still returns 8, so the return value and
// not the request tells the size in force.
int Xe_PtrTRList::Grow(int) {
    return m_nSize;
}

void Xe_GroupTransactionObject::DestroyObject() {}

// The string passed in is neither filled nor emptied; it keeps its earlier text.
int Xe_GroupTransactionObject::ConvToString(Xe_WString&) const {
    return 0;
}

_EXPR_OBJPROP_INFO* Xe_GroupTransactionObject::GetObjPropertyMap() {
    return nullptr;
}

const _EXPR_OBJPROP_INFO* Xe_GroupTransactionObject::FindObjPropInfo(const Xe_WString&) {
    return nullptr;
}

_EXPR_OBJMETHOD_INFO* Xe_GroupTransactionObject::GetObjMethodMap() {
    return nullptr;
}

const _EXPR_OBJMETHOD_INFO* Xe_GroupTransactionObject::FindObjMethodInfo(const Xe_WString&) {
    return nullptr;
}

Xe_GroupTransactionObject* Xe_GroupTransactionObject::FindGroup(const Xe_WString&) const {
    return nullptr;
}

int Xe_GroupTransactionObject::ClearTR() {
    return 0;
}

int Xe_GroupTransactionObject::ClearGroup() {
    return 0;
}

LONG Xe_GroupTransactionObject::StopAll() {
    return 0;
}

int Xe_GroupTransactionObject::CountTR() const {
    return 0;
}

int Xe_GroupTransactionObject::CountGroup() const {
    return 0;
}

void Xe_GroupTransactionObject::SetTRStat(int) {}

int Xe_GroupTransactionObject::SetTRStatTR(int, int) {
    return 0;
}

LONG Xe_GroupTransactionObject::set_TRID(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_GroupTransactionObject::set_RunType(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_GroupTransactionObject::set_RunDelay(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_GroupTransactionObject::set_CallBackSequence(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_GroupTransactionObject::set_ThreadPriority(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

int Xe_PtrTRList::Clear() {
    return 0;
}

int Xe_PtrTRList::SetItem(int, Xe_Container*, const Xe_WString&, const Xe_WString&,
                          const Xe_WString&, const Xe_WString&, const Xe_WString&,
                          const Xe_WString&, int, int) {
    return 0;
}

int Xe_PtrTRList::SetGroupItem(int, Xe_GroupTransactionObject*) {
    return 0;
}

int Xe_PtrTRList::SetTRResult(int, int, const Xe_WString&) {
    return 0;
}

// Null for every index, so a caller has to test the pointer before reading an item through it.
XE_TRITEM* Xe_PtrTRList::GetTR(int) const {
    return nullptr;
}

int Xe_PtrTRList::DelItem(int) {
    return 0;
}

int Xe_PtrTRList::DelGroupItem(int) {
    return 0;
}

// Releases nothing by itself; the destructors of members and bases still run after the empty body.
Xe_GroupTransactionObject::~Xe_GroupTransactionObject() {}
