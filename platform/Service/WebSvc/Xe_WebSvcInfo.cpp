// The records of a web-service description and of schema types, with their pooled
// lists and the lists' searches.
#include "XePlatformLib/Xe_WebSvcClient.h"

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"

namespace {

// Placement new builds the record in memory the caller supplies, so nothing is allocated for the T
// itself. Destroy is the counterpart: it runs the destructor and leaves that memory to its owner.
template <class T> void Construct(T* p) { new (p) T(); }
template <class T> void Destroy(T* p) {
    if (p) p->~T();
}

using xe_text::W;

// The text after the first ":" of a qualified name, or all of it.
const WCHAR* LocalPart(const WCHAR* name) {
    // Stops at the first colon: "tns:Order" gives "Order", "a:b:c" gives "b:c", and a name ending
    // in its only colon gives an empty text. The result points into the caller's string and is
    // valid only as long as that string.
    for (const WCHAR* p = name; p && *p; ++p)
        if (*p == u':') return p + 1;
    return name ? name : u"";
}

} // namespace

// Generates a record's construct and destroy hooks and its list handler. compareExpr is expanded
// where a and b are typed record pointers, so it must use exactly those names. Items are copied
// through the record's own Set, and a self-assignment is skipped. The handler is a function-local
// static, built on the first call of Instance.
#define XE_WS_POOLED(T, count, compareExpr)                                                 \
    void T::InitWithMemory(T* p) { Construct(p); }                                          \
    void T::FreeWithMemory(T* p) { Destroy(p); }                                            \
    T##Handler::T##Handler() : Xe_ItemHandler<T>(#T, count) {}                              \
    void T##Handler::_AssignItem(void* target, const void* source) {                        \
        if (target != source) static_cast<T*>(target)->Set(*static_cast<const T*>(source)); \
    }                                                                                       \
    int T##Handler::_CompareItem(const void* pa, const void* pb) {                          \
        const T* a = static_cast<const T*>(pa);                                             \
        const T* b = static_cast<const T*>(pb);                                             \
        return compareExpr;                                                                 \
    }                                                                                       \
    T##Handler& T##Handler::Instance() {                                                    \
        static T##Handler handler;                                                          \
        return handler;                                                                     \
    }

// Orders records by address, so two records with equal contents still count as different items.
static int Identity(const void* a, const void* b) { return a == b ? 0 : (a < b ? -1 : 1); }

// The third argument decides which records a handler treats as equal: the enum and parameter
// records by address, the others by name. The Find methods below make their own comparisons and do
// not use these, so changing one side leaves the other as it is.
XE_WS_POOLED(Xe_WebSvcEnumInfo, 128, Identity(a, b))
XE_WS_POOLED(Xe_WSComplexTypeParam, 128, xe_strcmp2W(W(a->m_strName), W(b->m_strName)))
XE_WS_POOLED(Xe_WSComplexTypes, 128, xe_strcmp2W(W(a->m_strName), W(b->m_strName)))
XE_WS_POOLED(Xe_WebSvcParamInfo, 128, Identity(a, b))
XE_WS_POOLED(Xe_WebSvcMethodInfo, 32, xe_stricmpW(W(a->m_strName), W(b->m_strName)))
XE_WS_POOLED(Xe_WebSvcInfos, 128, xe_strcmp2W(W(a->m_strServiceName), W(b->m_strServiceName)))

Xe_WSComplexTypeParam::Xe_WSComplexTypeParam() {}
Xe_WSComplexTypeParam::~Xe_WSComplexTypeParam() {}
Xe_WSComplexTypes::Xe_WSComplexTypes() {}
Xe_WSComplexTypes::~Xe_WSComplexTypes() {}
Xe_WebSvcParamInfo::Xe_WebSvcParamInfo() {}
Xe_WebSvcParamInfo::~Xe_WebSvcParamInfo() {}
Xe_WebSvcMethodInfo::Xe_WebSvcMethodInfo() {}
Xe_WebSvcMethodInfo::~Xe_WebSvcMethodInfo() {}
Xe_WebSvcInfos::Xe_WebSvcInfos() {}
Xe_WebSvcInfos::~Xe_WebSvcInfos() {}

const Xe_WSComplexTypeParam& Xe_WSComplexTypeParamList::operator[](int index) const {
    // Stands in for a missing item, so the caller can read the result without a null test. Being
    // static, it outlives the call, and all failed lookups share it.
    static const Xe_WSComplexTypeParam empty;
    const Xe_WSComplexTypeParam* p = GetItem(index);
    return p ? *p : empty;
}

// Walks the list in order and returns the first match. The pointer leads to the list's own item,
// so a change made through it changes the list.
Xe_WSComplexTypeParam* Xe_WSComplexTypeParamList::Find(const Xe_WString& name) {
    for (int i = 0; i < Count(); ++i) {
        // Each member examined is taken writable: the list stops sharing its items.
        Xe_WSComplexTypeParam* p = GetSafeItem(i);
        if (p && xe_stricmp2W(W(p->m_strName), W(name)) == 0) return p;
    }
    return nullptr;
}

const Xe_WSComplexTypes& Xe_WSComplexTypesList::operator[](int index) const {
    static const Xe_WSComplexTypes empty;
    const Xe_WSComplexTypes* p = GetItem(index);
    return p ? *p : empty;
}

// Only the searched name loses its prefix; the stored name is compared whole. "tns:Order"
// therefore finds a type stored as "Order", but not one stored as "tns:Order".
const Xe_WSComplexTypes* Xe_WSComplexTypesList::Find(const Xe_WString& name) const {
    const WCHAR* local = LocalPart(W(name));
    for (int i = 0; i < Count(); ++i) {
        const Xe_WSComplexTypes* p = GetItem(i);
        if (p && xe_stricmp2W(W(p->m_strName), local) == 0) return p;
    }
    return nullptr;
}

int Xe_WSComplexTypesList::Add(const Xe_WSComplexTypes& item) {
    // The sorted list assigns a type of the same name over the earlier one.
    return Xe_ObjList::Add(&item);
}

Xe_WebSvcParamInfo* Xe_WebSvcParamInfoList::Find(const WCHAR* name) {
    if (!name) return nullptr;
    for (int i = 0; i < Count(); ++i) {
        Xe_WebSvcParamInfo* p = GetSafeItem(i);
        if (!p) continue;
        // The element name is tried first, and a record of type kind 0 also answers to its type
        // name. Both tests are made on one record before the next is looked at, so an earlier
        // record matching by type wins over a later one matching by element.
        if (xe_stricmp2W(W(p->m_strElement), name) == 0 ||
            (p->m_nTypeKind == 0 && xe_strcmp2W(W(p->m_strType), name) == 0))
            return p;
    }
    return nullptr;
}

// Reads through GetItem and returns a const record, so unlike the parameter search it needs no
// writable items. A null name finds nothing.
const Xe_WebSvcMethodInfo* Xe_WebSvcMethodInfoList::Find(const WCHAR* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < Count(); ++i) {
        const Xe_WebSvcMethodInfo* p = GetItem(i);
        if (p && xe_stricmp2W(W(p->m_strName), name) == 0) return p;
    }
    return nullptr;
}

const Xe_WebSvcInfos& Xe_WebSvcInfosList::operator[](int index) const {
    static const Xe_WebSvcInfos empty;
    const Xe_WebSvcInfos* p = GetItem(index);
    return p ? *p : empty;
}

// The service name is compared whole, without the prefix handling of the type search.
const Xe_WebSvcInfos* Xe_WebSvcInfosList::Find(const Xe_WString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const Xe_WebSvcInfos* p = GetItem(i);
        if (p && xe_stricmp2W(W(p->m_strServiceName), W(name)) == 0) return p;
    }
    return nullptr;
}
