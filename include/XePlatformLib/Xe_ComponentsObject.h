// Xe_ComponentsObject: the script collection "Components" of a form. It lists the
// form's datasets and then its components in creation order, or, with a filter,
// only the datasets ("Dataset") or only the components made from one element tag.
// It lives by reference count and deletes itself when the last reference goes.
#pragma once

#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

class XE_PLATFORM_API Xe_ComponentsObject : public Xe_ExprObject {
public:
    // A null container gives an empty collection.
    Xe_ComponentsObject(Xe_Container* container, const Xe_WString& filter);
    Xe_ComponentsObject(const Xe_ComponentsObject& other);
    Xe_ComponentsObject& operator=(const Xe_ComponentsObject& other);
    ~Xe_ComponentsObject() override {}

    void* GetInnerObject() const override { return nullptr; }
    void DestroyObject() override { delete this; }
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    // Read-only: always -1.
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& info, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    const WCHAR* GetDefaultProp() const override { return nullptr; }
    // -1 without a container.
    int GetItemCount() const override;
    // -1 without a container; else 0, with the item when the index names one.
    LONG GetItem(int index, Xe_Variant& result) override;
    // A number reads as an index; any other name gives a collection filtered by it
    // when something matches, else leaves the result alone. 0.
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer&) const override { return 0; }
    virtual int GetType() { return 0; }

    LONG get_Count(const Xe_VariantList* args, Xe_Variant& result);

protected:
    // How many items a filter selects; -1 without a container.
    int CountFor(const Xe_WString& filter) const;

    Xe_WString m_strFilter;
    Xe_Container* m_pContainer; // not owned
};
