// A scriptable object for tests: an id, an optional default property with a fixed
// value and result code, an optional text of its own, and a set of components it
// accepts as a container. DestroyObject is counted; objects made with new may ask
// to be deleted by it.
#pragma once

#include <set>

#include "XeClassLib/Xe_Object.h"
#include "XeClassLib/Xe_Variant.h"

class TestObject : public Xe_Object {
public:
    explicit TestObject(const WCHAR* id, Xe_Object* parent = nullptr)
        : Xe_Object(parent), m_id(id) {}

    // ---- set up by the tests
    int destroyed = 0;
    bool deleteOnDestroy = false;
    const WCHAR* defaultProp = nullptr;
    Xe_Variant value; // what the default property reads
    LONG propertyResult = 0;
    const WCHAR* ownText = nullptr; // ConvToString's text when set
    std::set<const Xe_Object*> components;
    void SetCount(LONG n) { m_nRefCount = n; }

    void DestroyObject() override {
        ++destroyed;
        if (deleteOnDestroy) delete this;
    }
    Xe_WString GetID() const override { return m_id; }
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList*, Xe_Variant& result) override {
        if (!defaultProp || !(name == defaultProp)) return -1;
        result = value;
        return propertyResult;
    }
    LONG SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) override {
        return -1;
    }
    LONG CallMethod(const Xe_WString&, const Xe_VariantList*, Xe_Variant& result) override {
        result = (LONG)42;
        return 0;
    }
    int GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) override {
        return 0;
    }
    int GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) override { return 0; }
    LONG AddCtxVar(const Xe_WString&, const Xe_Variant&) override { return -1; }
    LONG GetCtxVar(const Xe_WString&, Xe_Variable**, Xe_Variant*) override { return -1; }
    LONG SetCtxVar(const Xe_WString&, const Xe_Variant&, int) override { return -1; }
    int IsValidComponent(Xe_Object* component) const override {
        return components.count(component) ? 1 : 0;
    }
    Xe_Object* GetComponent(const Xe_WString&) override { return nullptr; }
    const WCHAR* GetDefaultProp() const override { return defaultProp; }
    int GetItemCount() const override { return 3; }
    LONG GetItem(int index, Xe_Variant& result) override {
        result = (LONG)index;
        return 0;
    }
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override {
        result = name;
        return 0;
    }
    int ConvToString(Xe_WString& text) const override {
        if (!ownText) return 0;
        text = ownText;
        return 1;
    }
    int ConvToStream(Xe_Buffer&) const override { return 0; }

private:
    Xe_WString m_id;
};
