// Script objects that let a script see windows. Xe_WindowObject stands for the host
// window of one form: position and title live in the host, so every member is
// handed to the host handler. Xe_WindowsObject is a collection over a list of forms
// (a form's windows, all windows of the application, or the running applications),
// optionally narrowed to the forms of one id. Both live by reference count and
// delete themselves when the last reference goes; neither owns what it points at.
// A script may keep either beyond the form that made it: a form or context that is
// gone by then counts as absent.
#pragma once

#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_ContainerList;
class Xe_Form;
class Xe_PlatformEventHandler;

class XE_PLATFORM_API Xe_WindowObject : public Xe_ExprObject {
public:
    // Either may be null: without a handler properties do nothing and methods answer -2.
    Xe_WindowObject(Xe_PlatformEventHandler* handler, Xe_Form* form);
    ~Xe_WindowObject() override {}
    Xe_WindowObject(const Xe_WindowObject&) = delete;
    Xe_WindowObject& operator=(const Xe_WindowObject&) = delete;

    void DestroyObject() override { delete this; }
    void* GetInnerObject() const override { return nullptr; }
    Xe_WString GetID() const override { return Xe_WString(u"window"); }
    // Always 0; the result stays unset where nothing answers.
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    // 0 for the positions and the title, -1 for any other name.
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    // MoveWindow, GetHandle, ShowWindow; -2 for any other name or without a handler,
    // 0x83b01008 for a wrong argument count.
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    const WCHAR* GetDefaultProp() const override { return nullptr; }

    Xe_PlatformEventHandler* GetHandler() const { return m_pHandler; }
    // The form, null once it is gone.
    Xe_Form* GetForm() const;

protected:
    // The argument error, reported to the form in its system-log mode; the code.
    LONG ArgumentError(const Xe_WString& method);

    Xe_PlatformEventHandler* m_pHandler; // not owned
    Xe_Form* m_pForm;                    // not owned
    ULONGLONG m_nFormSerial;             // tells the form from a later one at its address
};

class XE_PLATFORM_API Xe_WindowsObject : public Xe_ExprObject {
public:
    // list may be null (an empty collection); context is the container that made the
    // object, owner the object whose id prefixes this one's.
    Xe_WindowsObject(Xe_ContainerList* list, const Xe_WString& filter, Xe_ExprObject* context,
                     Xe_ExprObject* owner);
    ~Xe_WindowsObject() override {}
    Xe_WindowsObject(const Xe_WindowsObject&) = delete;
    Xe_WindowsObject& operator=(const Xe_WindowsObject&) = delete;

    void DestroyObject() override { delete this; }
    void* GetInnerObject() const override { return nullptr; }
    // The owner's id, ".windows" and the filter in brackets; empty without an owner id.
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
    // -1 without a list; with a filter the forms of that id, else all items.
    int GetItemCount() const override;
    // The index-th form (among those of the filter when there is one); nothing for an
    // index outside the whole list. 0.
    LONG GetItem(int index, Xe_Variant& result) override;
    // A collection over the same list narrowed to the name, when some form has it. 0.
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    int ConvToStream(Xe_Buffer&) const override { return 0; }

    LONG get_Count(const Xe_VariantList* args, Xe_Variant& result);
    // The host's count of child forms; 0 without a context or handler.
    LONG get_ChildFormCount(const Xe_VariantList* args, Xe_Variant& result);

protected:
    // The list while the context that holds it lives; null otherwise.
    Xe_ContainerList* List() const;

    Xe_ContainerList* m_pList; // not owned; a member of the context or of its global
    Xe_WString m_strFilter;
    Xe_ExprObject* m_pContext; // not owned
    Xe_ExprObject* m_pOwner;   // not owned
    ULONGLONG m_nContextSerial; // 0 for a context that is no container
    ULONGLONG m_nOwnerSerial;
};
