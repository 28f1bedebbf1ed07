// Xe_Object: the root of everything a script can hold, and Xe_ObjectHolder, the
// value of an object variant.
//
// An object carries a reference count (1 after construction), a parent link and a
// container mark. Containers (forms, the application's global object) sit in one
// process-wide registry of live containers, guarded by its own lock, so that
// holders can refuse calls into a form that was closed while a script still held
// one of its objects. Each object also gets a serial number at construction that
// is never given again; a holder remembers its context's serial, so a new
// container built at a freed container's address is not mistaken for the old one.
//
// Everything else (reference counts, parents, holders) is used by one thread at a
// time; only the registry is locked.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Buffer;
class Xe_Variable;
class Xe_Variant;
class Xe_VariantList;

class XE_CLASS_API Xe_Object {
public:
    // Accessor members found through GetPropertyInfo and GetMethodInfo. Results
    // follow the system's convention: 0 success, negative failure.
    typedef LONG (Xe_Object::*Xe_PropGetter)(const Xe_VariantList* args, Xe_Variant& result);
    typedef LONG (Xe_Object::*Xe_PropSetter)(const Xe_VariantList* args,
                                              const Xe_Variant& value);
    typedef LONG (Xe_Object::*Xe_MethodFunc)(const Xe_VariantList* args, Xe_Variant& result);

    // Count 1, the given parent, not a container.
    explicit Xe_Object(Xe_Object* parent = nullptr);
    // A container leaves the registry; the mark and the parent are cleared.
    virtual ~Xe_Object();

    Xe_Object(const Xe_Object&) = delete;
    Xe_Object& operator=(const Xe_Object&) = delete;

    // ---- reference count (a negative count is left alone by both)
    int AddRef();
    // At 0 hands the object to DestroyObject and gives 0.
    int Release();
    int GetRefCount() const { return m_nRefCount; }

    // ---- parent chain
    void SetParent(Xe_Object* parent) { m_pParent = parent; }
    Xe_Object* GetParentContext() const { return m_pParent; }
    // 1 when o is this object or one of its ancestors.
    int IsParent(const Xe_Object* o) const;
    // Appends the dotted ids from the root down to this object; gives 0.
    int GetContextPath(Xe_WString& path) const;

    // ---- containers
    // Sets the mark and registers the object.
    void SetAsContainer();
    int IsContainer() const { return m_bContainer; }
    // The first container among this object and its ancestors; null when none.
    Xe_Object* GetSelfContainer() const;
    // The same, starting from the parent.
    Xe_Object* GetContainer() const;
    // Never 0, never given to another object in this process.
    ULONGLONG GetSerial() const { return m_nSerial; }

    // The registry of live containers, each call under its lock.
    // 1 when added, 0 when the address was already listed.
    static int RegisterContainer(Xe_Object* o);
    // 1 when removed, 0 when the address was not listed.
    static int UnRegisterContainer(Xe_Object* o);
    // 1 while the address is listed.
    static int IsValid(const Xe_Object* o);
    // 1 while the address is listed for the object of that serial.
    static int IsValid(const Xe_Object* o, ULONGLONG serial);

    // ---- virtual operations, in this order
    virtual int GetObjType() const;
    virtual void* GetInnerObject() const;
    virtual void DestroyObject() = 0;
    virtual Xe_WString GetID() const = 0;
    virtual LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                             Xe_Variant& result) = 0;
    virtual LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                             const Xe_Variant& value) = 0;
    virtual LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                            Xe_Variant& result) = 0;
    virtual int GetPropertyInfo(const Xe_WString& name, int& info, Xe_PropGetter& getter,
                                Xe_PropSetter& setter) = 0;
    virtual int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) = 0;
    virtual LONG AddCtxVar(const Xe_WString& name, const Xe_Variant& value) = 0;
    virtual LONG GetCtxVar(const Xe_WString& name, Xe_Variable** variable,
                           Xe_Variant* value) = 0;
    virtual LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int flag) = 0;
    // Whether the component still belongs to this container.
    virtual int IsValidComponent(Xe_Object* component) const = 0;
    virtual Xe_Object* GetComponent(const Xe_WString& name) = 0;
    // Name of the default property, or null.
    virtual const WCHAR* GetDefaultProp() const = 0;
    virtual int GetItemCount() const = 0;
    virtual LONG GetItem(int index, Xe_Variant& result) = 0;
    virtual LONG GetItem(const Xe_WString& name, Xe_Variant& result) = 0;
    // Not 0 when the object gave its own text.
    virtual int ConvToString(Xe_WString& text) const = 0;
    virtual int ConvToStream(Xe_Buffer& stream) const = 0;

protected:
    LONG m_nRefCount;
    Xe_Object* m_pParent; // not owned
    LONG m_bContainer;    // 1 for a registered container
    ULONGLONG m_nSerial;
};

class XE_CLASS_API Xe_ObjectHolder {
public:
    Xe_ObjectHolder()
        : m_pContext(nullptr), m_pComponent(nullptr), m_pObject(nullptr), m_nContextSerial(0),
          m_bOwned(0) {}
    Xe_ObjectHolder(const Xe_ObjectHolder& other) : Xe_ObjectHolder() { Set(other); }
    Xe_ObjectHolder& operator=(const Xe_ObjectHolder& other) {
        Set(other);
        return *this;
    }
    ~Xe_ObjectHolder() { Clear(); }

    // Releases the object when the holder owns a reference on it, then forgets all
    // three.
    void Clear();
    // Without an object the component stands in; the holder takes a reference on
    // the object when it differs from the component and either the component is set
    // or the object differs from the context.
    void Set(Xe_Object* context, Xe_Object* component, Xe_Object* object);
    // A copy of the other holder (null: empty), with a reference by the same rule.
    void Set(const Xe_ObjectHolder& other) { Set(&other); }
    void Set(const Xe_ObjectHolder* other);
    // Store the field; no reference changes.
    void SetContext(Xe_Object* context);
    void SetComponent(Xe_Object* component) { m_pComponent = component; }

    Xe_Object* GetContext() const { return m_pContext; }
    Xe_Object* GetObjectW() const { return m_pObject; }
    // The component, else the context.
    Xe_Object* GetComponent() const { return m_pComponent ? m_pComponent : m_pContext; }
    // 1 while the holder owns a reference on its object.
    int IsOwner() const { return m_bOwned; }

    // ---- forwarded to the object; without one: null, -1, 0 or empty
    Xe_Object* GetContainer() const;
    int GetObjType() const;
    void* GetInnerObject() const;
    Xe_WString GetID() const;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args, Xe_Variant& value) const;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) const;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args, Xe_Variant& value) const;
    int GetItemCount() const;
    LONG GetItem(int index, Xe_Variant& value) const;
    LONG GetItem(const Xe_WString& name, Xe_Variant& value) const;
    const WCHAR* GetDefaultProp() const;

    // 0 when both stand for the same object (the object, else the component, else
    // the context), else 1; a null other counts as an empty holder.
    int Compare(const Xe_ObjectHolder* other) const;
    // Whether the object may still be used: its context is still the live container
    // it was when the holder got it, and that container still accepts the component.
    int IsValid() const;

private:
    static int Owns(const Xe_Object* context, const Xe_Object* component,
                    const Xe_Object* object);
    void Store(Xe_Object* context, Xe_Object* component, Xe_Object* object, ULONGLONG serial);

    Xe_Object* m_pContext;
    Xe_Object* m_pComponent;
    Xe_Object* m_pObject;
    // The context's serial when it was stored; whether Clear has a reference to give
    // back is decided when it is taken, so SetContext and SetComponent cannot unbalance
    // the count.
    ULONGLONG m_nContextSerial : 63;
    ULONGLONG m_bOwned : 1;
};
