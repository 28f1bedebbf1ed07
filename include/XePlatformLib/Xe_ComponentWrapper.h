// Xe_ComponentWrapper: a container's holder of one component. The wrapper asks
// the plug-in module named for the component type to make the object, creates
// it, forwards the container's calls to it, and frees it through the component's
// own virtual members, so the object is destroyed by the code of the module that
// made it. Xe_ComponentWrapperList is a container's list of wrappers; it does
// not own them.
#pragma once

#include "Xe_PlatformDefs.h"
#include "Xe_PtrList.h"
#include "Xe_Variant.h"
#include "Xe_WString.h"

class Xe_DOMElement;
class Xe_NamedStrList;
class Xe_VariantList;

class XE_PLATFORM_API Xe_ComponentWrapper {
public:
    // Three empty strings, no container, no component, owns 0.
    Xe_ComponentWrapper() : m_pContainer(nullptr), m_bOwns(0), m_pComponent(nullptr) {}
    Xe_ComponentWrapper(const Xe_ComponentWrapper& other) = default;
    Xe_ComponentWrapper& operator=(const Xe_ComponentWrapper& other) = default;
    virtual ~Xe_ComponentWrapper();
    virtual LONG FreeComponent();

    LONG CreateObject(Xe_Container* container, const Xe_WString& tag, const Xe_WString& id,
                      const Xe_WString& typeName, const Xe_WString& moduleName);
    LONG CreateComponent(const Xe_WString& id, const Xe_NamedStrList* attributes,
                         const Xe_DOMElement* element, const Xe_WString* persistData, int sequence,
                         int flag);
    void SetComponent(Xe_Component* component);
    LONG DestroyComponent();
    // Copies the other's fields but keeps this wrapper's owns value; 1.
    int Set(const Xe_ComponentWrapper& other);
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args, Xe_Variant value);

    Xe_Component* GetComponent() const { return m_pComponent; }
    int IsInited() const { return m_pComponent ? 1 : 0; }

    Xe_WString m_strModuleName;
    Xe_WString m_strID;
    Xe_WString m_strTypeName;
    Xe_Container* m_pContainer; // not owned
    int m_bOwns;                // 1 when made by CreateObject
    Xe_Component* m_pComponent;
};

class XE_PLATFORM_API Xe_ComponentWrapperList : public Xe_PtrList {
public:
    Xe_ComponentWrapperList() {}
    Xe_ComponentWrapperList(const Xe_ComponentWrapperList& other) = default;
    Xe_ComponentWrapperList& operator=(const Xe_ComponentWrapperList& other) = default;

    Xe_ComponentWrapper* GetItem(int index) const {
        return static_cast<Xe_ComponentWrapper*>(Items(index));
    }
    Xe_ComponentWrapper* GetSafeItem(int index) const { return GetItem(index); }
    // The entry, or one shared empty wrapper that never holds a component.
    Xe_ComponentWrapper& operator[](int index) const;
};
