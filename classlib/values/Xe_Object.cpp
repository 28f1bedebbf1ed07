/*
 * Gives objects a reference count, a parent link and a unique serial, and keeps a locked registry
 * of those marked as containers. The registry lets a caller ask whether a remembered address still
 * belongs to the same container without touching the object. Holders build on this: they remember
 * a context, a component and an object, forward calls to the object, and take a reference just
 * when the object is neither covered by the component nor the context itself. A holder's context
 * is not counted, so its serial is kept to check it later.
 */
#include "XeClassLib/Xe_Object.h"

#include <atomic>

#include "classlib/values/Xe_ObjectRegistry.h"

namespace {

// Constant-initialised, so it needs no place in the start-up order.
constinit std::atomic<ULONGLONG> g_nextSerial{1};

// The registry stores pointers, so a serial is kept in that form and never dereferenced. Where
// pointers have 32 bits the upper half is lost, so both sides of a comparison must go through this
// conversion.
void* SerialAsPtr(ULONGLONG serial) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(serial));
}

// Value index of a container's address in the registry, or -1. Addresses sit at
// even indexes; a serial is never mistaken for one. The caller holds the lock.
int FindContainer(const Xe_Object* o) {
    // For entries A, 7, B, 9 the address B is found at 2 and its serial lies at 3.
    const Xe_PtrList& list = xe_class::g_containerRegistry;
    for (int i = 0, n = list.Count(); i + 1 < n; i += 2)
        if (list.Items(i) == o) return i;
    return -1;
}

} // namespace

// The creator starts with the one reference. The parent link takes none, so a parent must outlive
// the use of its children's links. Relaxed order is enough because the serial only has to be
// unique.
Xe_Object::Xe_Object(Xe_Object* parent)
    : m_nRefCount(1), m_pParent(parent), m_bContainer(0),
      m_nSerial(g_nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

Xe_Object::~Xe_Object() {
    // The entry goes while the address is still this object's, before the memory can be reused.
    if (m_bContainer) UnRegisterContainer(this);
    m_bContainer = 0;
    m_pParent = nullptr;
}

int Xe_Object::AddRef() {
    // A negative count is never changed, and Release ignores it too, so such an object is not
    // destroyed by counting.
    if (m_nRefCount >= 0) ++m_nRefCount;
    return m_nRefCount;
}

int Xe_Object::Release() {
    if (m_nRefCount <= 0) return m_nRefCount;
    if (--m_nRefCount == 0) {
        DestroyObject();
        // The object may be gone by now, so a constant is returned and no member is read.
        return 0;
    }
    return m_nRefCount;
}

// The object counts as its own parent; null is never matched, as the loop ends before comparing
// it.
int Xe_Object::IsParent(const Xe_Object* o) const {
    for (const Xe_Object* p = this; p; p = p->m_pParent)
        if (p == o) return 1;
    return 0;
}

// Parents write first, giving a path such as app.form.field. The text is appended to what path
// already holds, so callers wanting the bare path pass an empty string.
int Xe_Object::GetContextPath(Xe_WString& path) const {
    if (m_pParent) m_pParent->GetContextPath(path);
    if (!path.IsEmpty()) path += u".";
    path += GetID();
    return 0;
}

void Xe_Object::SetAsContainer() {
    m_bContainer = 1;
    RegisterContainer(this);
}

Xe_Object* Xe_Object::GetSelfContainer() const {
    for (const Xe_Object* p = this; p; p = p->m_pParent)
        if (p->m_bContainer) return const_cast<Xe_Object*>(p);
    return nullptr;
}

// Starts at the parent, so a container asked for its container gets the next one up and not
// itself.
Xe_Object* Xe_Object::GetContainer() const {
    return m_pParent ? m_pParent->GetSelfContainer() : nullptr;
}

// Returns 1 for a new entry and 0 for null or one already listed. The lock covers the search and
// the change together, so two threads cannot add the same address twice.
int Xe_Object::RegisterContainer(Xe_Object* o) {
    if (!o) return 0;
    Xe_MutexLock lock(xe_class::g_containerLock);
    Xe_PtrList& list = xe_class::g_containerRegistry;
    const int at = FindContainer(o);
    if (at < 0) {
        list.Add(o);
        list.Add(SerialAsPtr(o->m_nSerial));
        return 1;
    }
    if (list.Items(at + 1) == SerialAsPtr(o->m_nSerial)) return 0;
    // The address was left listed by an object that died unregistered: this is a
    // new container.
    list.Set(at + 1, SerialAsPtr(o->m_nSerial));
    return 1;
}

int Xe_Object::UnRegisterContainer(Xe_Object* o) {
    Xe_MutexLock lock(xe_class::g_containerLock);
    const int at = FindContainer(o);
    if (at < 0) return 0;
    // Address and serial go together; removing one alone would shift later addresses to odd
    // indexes.
    xe_class::g_containerRegistry.Delete(at, 2);
    return 1;
}

// Compares the address without reading the object, so a pointer to a destroyed object may be
// passed.
int Xe_Object::IsValid(const Xe_Object* o) {
    Xe_MutexLock lock(xe_class::g_containerLock);
    return FindContainer(o) >= 0 ? 1 : 0;
}

// Also tells a reused address apart: if the container with serial 7 dies and one with serial 12
// takes its place, asking with 7 gives 0.
int Xe_Object::IsValid(const Xe_Object* o, ULONGLONG serial) {
    Xe_MutexLock lock(xe_class::g_containerLock);
    const int at = FindContainer(o);
    return at >= 0 && xe_class::g_containerRegistry.Items(at + 1) == SerialAsPtr(serial) ? 1 : 0;
}

int Xe_Object::GetObjType() const {
    return 0;
}

void* Xe_Object::GetInnerObject() const {
    return nullptr;
}

// ---- Xe_ObjectHolder

int Xe_ObjectHolder::Owns(const Xe_Object* context, const Xe_Object* component,
                          const Xe_Object* object) {
    // An object equal to the component, or to the context when there is no component, needs no
    // reference. With a component set, even the context counts as a separate object and is
    // referenced.
    return object && object != component && (component || object != context) ? 1 : 0;
}

// The new reference is taken before the old one goes, so an object that only this
// holder kept alive survives being set again.
void Xe_ObjectHolder::Store(Xe_Object* context, Xe_Object* component, Xe_Object* object,
                            ULONGLONG serial) {
    const int owned = Owns(context, component, object);
    if (owned) object->AddRef();
    Clear();
    m_pContext = context;
    m_pComponent = component;
    m_pObject = object;
    m_nContextSerial = serial;
    m_bOwned = owned;
}

void Xe_ObjectHolder::Clear() {
    // The fields are emptied before the release, because destroying the object can run code that
    // reaches this holder again.
    Xe_Object* object = m_bOwned ? m_pObject : nullptr;
    m_pContext = m_pComponent = m_pObject = nullptr;
    m_nContextSerial = 0;
    m_bOwned = 0;
    if (object) object->Release();
}

void Xe_ObjectHolder::Set(Xe_Object* context, Xe_Object* component, Xe_Object* object) {
    // The component then stands in as the object and is not referenced.
    if (!object) object = component;
    Store(context, component, object, context ? context->GetSerial() : 0);
}

void Xe_ObjectHolder::Set(const Xe_ObjectHolder* other) {
    if (other == this) return;
    if (!other) {
        Clear();
        return;
    }
    // The other holder's serial is passed on instead of being read from the context, which may no
    // longer exist.
    Store(other->m_pContext, other->m_pComponent, other->m_pObject, other->m_nContextSerial);
}

// Only the context and its serial change; the decision whether a reference is held stays as Store
// made it.
void Xe_ObjectHolder::SetContext(Xe_Object* context) {
    m_pContext = context;
    m_nContextSerial = context ? context->GetSerial() : 0;
}

Xe_Object* Xe_ObjectHolder::GetContainer() const {
    return m_pObject ? m_pObject->GetContainer() : nullptr;
}

// Without an object the answer is -1, distinct from the 0 of the base class.
int Xe_ObjectHolder::GetObjType() const {
    return m_pObject ? m_pObject->GetObjType() : -1;
}

void* Xe_ObjectHolder::GetInnerObject() const {
    return m_pObject ? m_pObject->GetInnerObject() : nullptr;
}

Xe_WString Xe_ObjectHolder::GetID() const {
    return m_pObject ? m_pObject->GetID() : Xe_WString();
}

LONG Xe_ObjectHolder::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                  Xe_Variant& value) const {
    return m_pObject ? m_pObject->GetProperty(name, args, value) : -1;
}

LONG Xe_ObjectHolder::SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                  const Xe_Variant& value) const {
    return m_pObject ? m_pObject->SetProperty(name, args, value) : -1;
}

LONG Xe_ObjectHolder::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                 Xe_Variant& value) const {
    return m_pObject ? m_pObject->CallMethod(name, args, value) : -1;
}

// Zero without an object, so a loop over the items simply does not run.
int Xe_ObjectHolder::GetItemCount() const {
    return m_pObject ? m_pObject->GetItemCount() : 0;
}

LONG Xe_ObjectHolder::GetItem(int index, Xe_Variant& value) const {
    return m_pObject ? m_pObject->GetItem(index, value) : -1;
}

LONG Xe_ObjectHolder::GetItem(const Xe_WString& name, Xe_Variant& value) const {
    return m_pObject ? m_pObject->GetItem(name, value) : -1;
}

const WCHAR* Xe_ObjectHolder::GetDefaultProp() const {
    return m_pObject ? m_pObject->GetDefaultProp() : nullptr;
}

// Tells equal (0) from different (1), with no order. The most specific pointer set stands for the
// holder, so null and an empty holder are equal.
int Xe_ObjectHolder::Compare(const Xe_ObjectHolder* other) const {
    auto standsFor = [](const Xe_ObjectHolder* h) -> const Xe_Object* {
        if (!h) return nullptr;
        if (h->m_pObject) return h->m_pObject;
        return h->m_pComponent ? h->m_pComponent : h->m_pContext;
    };
    return standsFor(this) == standsFor(other) ? 0 : 1;
}

int Xe_ObjectHolder::IsValid() const {
    // With no context, or nothing besides it, there is nothing to check and the holder passes.
    if (!m_pContext || (!m_pComponent && !m_pObject)) return 1;
    // Must precede the call on the context below, which needs a living object.
    if (!Xe_Object::IsValid(m_pContext, m_nContextSerial)) return 0;
    if (m_pComponent && m_pComponent != m_pContext)
        return m_pContext->IsValidComponent(m_pComponent);
    return 1;
}
