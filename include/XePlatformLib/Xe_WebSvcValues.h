// Script values of web-service calls: a value of a schema complex type, whose
// members are its properties.
#pragma once

#include "XePlatformLib/Xe_DataObject.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XePlatformLib/Xe_WebSvcClient.h"

class Xe_WebSvcObject;

// Values and method objects keep their service object through its liveness
// handle: once the object has ended with its form, every access fails.
class XE_PLATFORM_API Xe_ComplexObject : public Xe_ExprObject {
public:
    // Without an owner, client is where the schema's types are found.
    Xe_ComplexObject(Xe_WebSvcObject* owner, Xe_WebSvcClient* client, const Xe_WString& type);
    ~Xe_ComplexObject() override;
    Xe_ComplexObject(const Xe_ComplexObject&) = delete;
    Xe_ComplexObject& operator=(const Xe_ComplexObject&) = delete;

    Xe_WString GetID() const override { return Xe_WString(u"ComplexObject"); }
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& value) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) override {
        return 1;
    }
    int GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) override { return 1; }
    const WCHAR* GetDefaultProp() const override { return nullptr; }
    LONG GetItem(int, Xe_Variant&) override { return 0; }
    LONG GetItem(const Xe_WString&, Xe_Variant&) override { return -1; }
    void DestroyObject() override { delete this; }
    virtual int ReservedMethod() { return -2; }

    // Binds the type on first use; the member of that name, or null.
    Xe_WSComplexTypeParam* GetComplexTypeParam(const Xe_WString& name);
    const Xe_WSComplexTypes& GetBoundType() const { return m_BoundType; }
    // Appends the XML of an object; nested: without the type's own element.
    void MakeXML(Xe_WString& text, Xe_ComplexObject* object, int nested);
    static void WriteStartElement(Xe_WString& text, const Xe_WString& name);
    static void WriteEndElement(Xe_WString& text, const Xe_WString& name);
    static void WriteAttribute(Xe_WString& text, const Xe_WString& name, const Xe_WString& value);

    // The complex object a value holds, or null.
    static Xe_ComplexObject* FromVariant(const Xe_Variant& value);

private:
    LONG Report(const Xe_WString& name) const;
    Xe_WebSvcClient* Client() const;

    Xe_WebSvcObjectHandle m_owner;
    Xe_WebSvcClient* m_pClient;
    Xe_WString m_strType;
    Xe_WSComplexTypes m_BoundType;
};

// A method of the service for scripts: its parameters and header are properties.
class XE_PLATFORM_API Xe_CallWebSVCObj : public Xe_ExprObject {
public:
    Xe_CallWebSVCObj(Xe_WebSvcObject* owner, Xe_WebSvcClient* client, const Xe_WString& name);
    ~Xe_CallWebSVCObj() override;
    Xe_CallWebSVCObj(const Xe_CallWebSVCObj&) = delete;
    Xe_CallWebSVCObj& operator=(const Xe_CallWebSVCObj&) = delete;

    Xe_WString GetID() const override { return Xe_WString(u"CallWebSVCObj"); }
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& value) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) override { return -2; }
    void DestroyObject() override { delete this; }
    virtual int ReservedMethod() { return -2; }

    // Resolves the method description once it can be found.
    void Init();
    const Xe_WString& GetRequestedName() const { return m_strRequested; }
    Xe_WebSvcMethodInfo& GetMethod() { return m_Method; }
    // The method object a value holds, or null.
    static Xe_CallWebSVCObj* FromVariant(const Xe_Variant& value);

private:
    LONG Report(const Xe_WString& name) const;
    Xe_WebSvcClient* Client() const;

    Xe_WString m_strSpare;
    Xe_WebSvcObjectHandle m_owner;
    Xe_WebSvcClient* m_pClient;
    Xe_WString m_strRequested;
    Xe_WebSvcMethodInfo m_Method;
};
