// The XML data objects and web-service objects of a form as the form runtime
// holds them: each container owns one list of each, found by id.
#pragma once

#include "Xe_CommBase.h"
#include "Xe_ExprObject.h"
#include "Xe_PlatformDefs.h"
#include "Xe_PtrList.h"
#include "Xe_RegExp.h"
#include "Xe_WString.h"

class Xe_DOMElement;
class Xe_NamedStrList;
struct Xe_WebServiceParam;

class XE_PLATFORM_API Xe_DataObject : public Xe_ExprObject, public Xe_CommBase {
public:
    Xe_DataObject();
    ~Xe_DataObject() override;
    Xe_DataObject(const Xe_DataObject&) = delete;
    Xe_DataObject& operator=(const Xe_DataObject&) = delete;

    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    const WCHAR* GetDefaultProp() const override;
    LONG SetStream(Xe_CommParam* job) override;
    LONG SetDSList(Xe_CommParam* job) override;
    LONG SetNextData(Xe_CommParam* job) override;

    void SetDataObject(const Xe_WString& id);
    LONG Init(Xe_Container* container, const Xe_NamedStrList* attributes,
              const Xe_DOMElement* contents);
    // Non-zero on failure.
    LONG SaveXML(Xe_DOMElement& parent, const Xe_WString& tag);
    LONG AddBind(Xe_DatasetComp* dataset);
    LONG DeleteBind(Xe_DatasetComp* dataset);
};

class XE_PLATFORM_API Xe_DataObjectList : public Xe_PtrList {
public:
    Xe_DataObjectList() {}
    // Clears the list: every object is destroyed.
    virtual ~Xe_DataObjectList() { Clear(); }
    Xe_DataObjectList(const Xe_DataObjectList&) = delete;
    Xe_DataObjectList& operator=(const Xe_DataObjectList&) = delete;

    Xe_DataObject* GetItem(int index) const { return static_cast<Xe_DataObject*>(Items(index)); }
    // Appends an owned object; its index.
    int Add(Xe_DataObject* object);
    int FindId(const Xe_WString& id) const;
    Xe_DataObject* GetItem(const Xe_WString& id) const;
    LONG DeleteObject(const Xe_WString& id);
    void Clear();
};

class XE_PLATFORM_API Xe_WebSvcObject : public Xe_ExprObject {
public:
    Xe_WebSvcObject();
    ~Xe_WebSvcObject() override;
    Xe_WebSvcObject(const Xe_WebSvcObject&) = delete;
    Xe_WebSvcObject& operator=(const Xe_WebSvcObject&) = delete;

    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    const WCHAR* GetDefaultProp() const override;
    virtual int GetObjMethodMapCount();

    void SetWebSvcObject(const Xe_WString& id);
    LONG Init(Xe_Container* container, const Xe_NamedStrList* attributes,
              const Xe_DOMElement* contents);
    LONG SaveXML(Xe_DOMElement& parent, const Xe_WString& tag);
    // Delivers an asynchronous call's result on the user-interface thread.
    LONG CallBackFromMainWnd(Xe_WebServiceParam* record);
};

class XE_PLATFORM_API Xe_WebSvcObjectList : public Xe_PtrList {
public:
    Xe_WebSvcObjectList() {}
    virtual ~Xe_WebSvcObjectList() { Clear(); }
    Xe_WebSvcObjectList(const Xe_WebSvcObjectList&) = delete;
    Xe_WebSvcObjectList& operator=(const Xe_WebSvcObjectList&) = delete;

    Xe_WebSvcObject* GetItem(int index) const {
        return static_cast<Xe_WebSvcObject*>(Items(index));
    }
    int Add(Xe_WebSvcObject* object);
    int FindId(const Xe_WString& id) const;
    Xe_WebSvcObject* GetItem(const Xe_WString& id) const;
    LONG DeleteObject(const Xe_WString& id);
    void Clear();
};
