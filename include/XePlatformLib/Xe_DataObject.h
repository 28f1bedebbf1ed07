// The XML data objects and web-service objects of a form as the form runtime
// holds them: each container owns one list of each, found by id.
#pragma once

#include <initializer_list>
#include <memory>

#include "XePlatformLib/Xe_BindInfo.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XePlatformLib/Xe_RegExp.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XePlatformLib/Xe_XmlElementObject.h"
#include "XePlatformLib/Xe_WebSvcClient.h"

class IDispatch;
class IXMLDOMDocument2;
class IXMLDOMNode;
class Xe_Dataset;
class Xe_DatasetComp;
class Xe_VariableList;
struct Xe_WebServiceParam;

// What a data object raises through FireElementEvent: the three element events, then
// OnLoadCompleted and OnError.
enum ELEMENTEVENTTYPE {
    XE_ELEMENT_INSERTED = 0,
    XE_ELEMENT_CHANGED = 1,
    XE_ELEMENT_DELETED = 2,
    XE_ELEMENT_LOADCOMPLETED = 3,
    XE_ELEMENT_ERROR = 4,
};

// An XML document that scripts query and edit, filled from the form's contents, a
// server answer or a web-service result. Dataset components bound to it read their
// rows from the document.
class XE_PLATFORM_API Xe_DataObject : public Xe_ExprObject, public Xe_CommBase {
public:
    Xe_DataObject();
    ~Xe_DataObject() override;
    Xe_DataObject(const Xe_DataObject&) = delete;
    Xe_DataObject& operator=(const Xe_DataObject&) = delete;

    // ---- the script object's operations
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& value) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    const WCHAR* GetDefaultProp() const override;

    // ---- the receiver face: only answers of Load and UpLoad arrive here
    LONG SetStream(Xe_CommParam* job) override;
    LONG SetDSList(Xe_CommParam* job) override;
    LONG SetNextData(Xe_CommParam* job) override;

    // ---- its own operations, in their order
    virtual void OnReqCache(Xe_NamedStrList& attributes);
    virtual CWnd* OnCreateComponent(const Xe_NamedStrList* attributes,
                                    const Xe_DOMElement* element, int controlId);
    // The kept contents as indented text; 0, or -1 when writing fails.
    virtual LONG GetContents(Xe_WString& text);
    virtual const Xe_XmlDOM* GetContents();
    virtual LONG SetContents(Xe_WString& text);
    virtual LONG SetContents(const Xe_DOMElement* element);
    virtual int GetObjPropMapCount();
    virtual _EXPR_OBJPROP_INFO* GetObjPropertyMap();
    virtual const _EXPR_OBJPROP_INFO* FindObjPropInfo(const Xe_WString& name);
    virtual int GetObjMethodMapCount();
    virtual _EXPR_OBJMETHOD_INFO* GetObjMethodMap();
    virtual const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const Xe_WString& name);
    virtual int GetObjEventMapCount();
    virtual _EXPR_OBJEVENT_INFO* GetObjEventMap();
    virtual const _EXPR_OBJEVENT_INFO* FindObjEventInfo(const Xe_WString& name);
    virtual LONG ReservedMethod(Xe_WString name, void* first, void* second);

    // ---- set-up
    // Declared id and record id; 1.
    int SetDataObject(const Xe_WString& id);
    LONG SetID(const WCHAR* id);
    Xe_Container* GetContainer() const { return m_component.GetOwnerContainer(); }
    // 1 whatever the attributes hold.
    LONG Init(Xe_Container* container, const Xe_NamedStrList* attributes,
              const Xe_DOMElement* contents);
    // Non-zero on failure.
    LONG SaveXML(Xe_DOMElement& parent, const Xe_WString& tag);
    LONG AddBind(Xe_DatasetComp* dataset);
    LONG DeleteBind(Xe_DatasetComp* dataset);
    // Every bound dataset loses its link to this object; the list is emptied.
    void ClearBindDatasetList();
    Xe_BindDSInfoList& GetBindList() { return m_bindList; }

    // ---- documents
    // Attaches a document: the text parsed into a new one unless attachOnly; node and
    // document as the web-service client hands them. 0, or -1 when nothing usable was
    // attached (a text alone that does not parse keeps the previous document).
    LONG SetValue(Xe_WString text, IDispatch* node, IDispatch* document, int attachOnly);
    // The simple web-service call: the result text becomes the document; the
    // client's code (0 success) with its last error kept here.
    LONG CallService(const Xe_WString& endPoint, const Xe_WString& method, int count,
                     const Xe_VariableList& arguments);
    // Contents elements written as one document and loaded; 0, or -1 when they cannot
    // be written or the written text does not parse (OnError raised).
    LONG MakeContentsXML(const Xe_DOMElemList* elements);
    LONG GetContents(Xe_Variant& value);
    LONG SetContents(Xe_Dataset* dataset);
    // Bound datasets read the document again; then OnLoadCompleted.
    LONG LoadDataset();
    IXMLDOMDocument2* GetDocument() const { return m_pDocument; }
    IXMLDOMNode* GetRootNode() const { return m_pRootNode; }
    int IsLoaded() const { return m_nLoaded; }
    int IsFireEvent() const { return m_nFireEvent; }
    unsigned int GetCodePage() const { return m_nCodePage; }
    // What node objects hold of this object: it reads null once the object is gone.
    const Xe_DataObjectHandle& GetHandle() const { return m_alive; }

    // ---- requests
    // A data-object job of the cache manager: to the URL (else ServiceID) with the
    // argument (else Argument), the answer for the target id (else this object); an
    // upload sends Value. The cache manager's code; 0x83b01009 without container.
    LONG LoadData(Xe_WString& url, Xe_WString& targetId, Xe_WString& argument, int upload,
                  int unused);
    LONG GetDataObjectStream(Xe_Buffer& unused, Xe_WString& url, Xe_WString& targetId,
                             Xe_WString& argument, int upload, int unusedFlag);
    // Requests still on their way deliver nothing to this object; the list calls it
    // before an object of a living container goes.
    void StopRequests();

    // ---- events
    LONG FireOnLoadCompleted(int code, const Xe_WString& message, int reason);
    LONG FireOnFail(int code, const Xe_WString& message, int fire);
    LONG FireElementEvent(Xe_VariantList& args, ELEMENTEVENTTYPE kind);
    LONG FireOnElementError(Xe_XmlElementObject* element, int code, Xe_WString message);
    LONG FireOnElementInserted(Xe_XmlElementObject* parent, Xe_XmlElementObject* element,
                               Xe_XmlElementObject* before);
    LONG FireOnElementChanged(Xe_XmlElementObject* parent, Xe_XmlElementObject* first,
                              Xe_XmlElementObject* second);
    LONG FireOnElementDeleted(Xe_XmlElementObject* parent, Xe_XmlElementObject* element);
    // Datasets bound to this object whose selection holds the element read again.
    LONG FireEventToDataset(Xe_XmlElementObject* element);
    // 0 when the dataset selects the element's node; -1 otherwise and for an editable
    // dataset.
    LONG CheckMatchChild(Xe_DatasetComp* dataset, Xe_XmlElementObject* element);
    Xe_WString GetEventFunction(Xe_WString eventName);
    int SetEventFunction(Xe_WString eventName, Xe_WString function);
    int FindEvent(const WCHAR* name);
    int FindEvent(int number);

    // ---- script properties
    LONG get_ID(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_ID(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_FireEvent(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_FireEvent(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_Contents(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Contents(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_ServiceID(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_ServiceID(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_Argument(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Argument(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_CodePage(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_CodePage(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_Root(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Value(const Xe_VariantList* args, Xe_Variant& result);
    LONG get_Raw(const Xe_VariantList* args, Xe_Variant& result);

    // ---- script methods
    LONG method_CallService(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetLastErrorCode(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetLastErrorMsg(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_SelectNodes(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CreateElement(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CreateAttribute(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetObject(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Load(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_UpLoad(const Xe_VariantList* args, Xe_Variant& result);

private:
    // One coded message with its texts to the container, in system-log mode only;
    // gives the code.
    LONG Report(LONG code, std::initializer_list<const WCHAR*> texts) const;
    // A name no table has, reported with the object's id.
    LONG NoMember(const Xe_WString& name) const;
    LONG NoDocument(const WCHAR* function) const;
    int FindBind(const Xe_DatasetComp* dataset) const;
    LONG RaiseEvent(int eventNo, Xe_VariantList& args);
    void AddArg(Xe_VariantList& args, Xe_XmlElementObject* element);

    Xe_BindDSInfoList m_bindList;
    Xe_Component m_component;
    Xe_NamedStrList m_eventFunctions;
    Xe_WString m_strDeclaredId;
    int m_nFireEvent;
    int m_nLastErrorCode;
    Xe_WString m_strLastErrorMsg;
    Xe_XmlDOM m_contents;
    Xe_WString m_strServiceID;
    Xe_WString m_strArgument;
    int m_nLoaded;
    Xe_WString m_strValue;
    IXMLDOMDocument2* m_pDocument; // owned reference
    IXMLDOMNode* m_pRootNode;      // owned reference
    unsigned int m_nCodePage;
    Xe_DataObjectHandle m_alive;
};

// An answer's bytes as text: by their byte-order mark, else by the encoding their XML
// declaration names, else UTF-8 when they are valid UTF-8, else the locale code page.
XE_PLATFORM_API Xe_WString XeDataObjectAnswerText(const Xe_Buffer& answer);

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
    // First object of that id, without regard to case; -1 or null when none.
    int FindId(const Xe_WString& id) const;
    Xe_DataObject* GetItem(const Xe_WString& id) const;
    // The object is unbound from its datasets and destroyed; 0x83b03006 for an
    // unknown id.
    LONG Delete(const Xe_WString& id, int release);
    LONG DeleteObject(const Xe_WString& id);
    void Clear();
};

// Liveness handle of a web-service object: cleared when the object ends, so an
// asynchronous call that outlives it drops its answer.
typedef std::shared_ptr<Xe_WebSvcObject*> Xe_WebSvcObjectHandle;

// The script object of one web service of a form: WSDL address and call options,
// argument values and method objects, synchronous and asynchronous calls whose
// answers fill data objects.
class XE_PLATFORM_API Xe_WebSvcObject : public Xe_ExprObject {
public:
    Xe_WebSvcObject();
    ~Xe_WebSvcObject() override;
    Xe_WebSvcObject(const Xe_WebSvcObject&) = delete;
    Xe_WebSvcObject& operator=(const Xe_WebSvcObject&) = delete;

    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& value) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    const WCHAR* GetDefaultProp() const override;

    // ---- its own operations, in their order
    virtual void OnReqCache(Xe_NamedStrList& list);
    virtual int GetObjPropMapCount();
    virtual _EXPR_OBJPROP_INFO* GetObjPropertyMap();
    virtual const _EXPR_OBJPROP_INFO* FindObjPropInfo(const Xe_WString& name);
    virtual int GetObjMethodMapCount();
    virtual _EXPR_OBJMETHOD_INFO* GetObjMethodMap();
    virtual const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const Xe_WString& name);
    virtual int GetObjEventMapCount();
    virtual _EXPR_OBJEVENT_INFO* GetObjEventMap();
    virtual const _EXPR_OBJEVENT_INFO* FindObjEventInfo(const Xe_WString& name);
    virtual LONG ReservedMethod(Xe_WString name, void* first, void* second);

    void SetWebSvcObject(const Xe_WString& id);
    LONG SetID(const WCHAR* id);
    Xe_Container* GetContainer() const { return m_component.GetOwnerContainer(); }
    LONG Init(Xe_Container* container, const Xe_NamedStrList* attributes,
              const Xe_DOMElement* contents);
    LONG SaveXML(Xe_DOMElement& parent, const Xe_WString& tag);
    Xe_WString GetEventFunction(Xe_WString eventName);
    int SetEventFunction(Xe_WString eventName, Xe_WString function);
    int FindEvent(const WCHAR* name);
    int FindEvent(int number);

    Xe_WebSvcClient& GetClient() { return m_client; }
    Xe_WebSvcCallOptions GetCallOptions() const;
    const Xe_WebSvcObjectHandle& GetHandle() const { return m_alive; }

    LONG LoadWSDL(int flag);
    LONG CallService(Xe_DataObject* data, const Xe_WString& method, XE_METHODPARAMTYPE kind,
                     Xe_WebSvcParamInfoList& args, const Xe_WebSvcParamInfo& header);
    // 0 once the call thread runs; 0x83b01508 when no hidden window can take its
    // result, or the thread does not start.
    LONG CallServiceASync(Xe_DataObject* data, const Xe_WString& callback, const Xe_WString& method,
                          XE_METHODPARAMTYPE kind, const Xe_WebSvcParamInfoList& args,
                          const Xe_WebSvcParamInfo& header);
    // On the call thread: posts the finished record to the hidden window (once);
    // a refused post frees it.
    static void RecvResult(Xe_WebServiceParam* record);
    // Delivers an asynchronous call's result on the user-interface thread.
    LONG CallBackFromMainWnd(Xe_WebServiceParam* record);
    // The handler of message 0x415: the record's object completes it, or, when the
    // object has ended, the record is freed and its answer dropped.
    static LRESULT OnAsyncResult(WPARAM wParam, LPARAM lParam);
    LONG FireOnFail(Xe_VariantList& args);

    // ---- script members
    LONG get_ID(const Xe_VariantList*, Xe_Variant& v);
    LONG set_ID(const Xe_VariantList*, const Xe_Variant& v);
    LONG get_WSDL(const Xe_VariantList*, Xe_Variant& v);
    LONG set_WSDL(const Xe_VariantList*, const Xe_Variant& v);
    LONG get_TimeOut(const Xe_VariantList*, Xe_Variant& v);
    LONG set_TimeOut(const Xe_VariantList*, const Xe_Variant& v);
    LONG get_AuthUser(const Xe_VariantList*, Xe_Variant& v);
    LONG set_AuthUser(const Xe_VariantList*, const Xe_Variant& v);
    LONG get_AuthPassword(const Xe_VariantList*, Xe_Variant& v);
    LONG set_AuthPassword(const Xe_VariantList*, const Xe_Variant& v);
    LONG get_UseWaitCursor(const Xe_VariantList*, Xe_Variant& v);
    LONG set_UseWaitCursor(const Xe_VariantList*, const Xe_Variant& v);
    LONG get_UseDecodeValue(const Xe_VariantList*, Xe_Variant& v);
    LONG set_UseDecodeValue(const Xe_VariantList*, const Xe_Variant& v);
    LONG get_UsePrefix(const Xe_VariantList*, Xe_Variant& v);
    LONG set_UsePrefix(const Xe_VariantList*, const Xe_Variant& v);
    LONG get_ChangeLocation(const Xe_VariantList*, Xe_Variant& v);
    LONG set_ChangeLocation(const Xe_VariantList*, const Xe_Variant& v);
    const Xe_WString& get_WSML() const { return m_strWSML; }
    void set_WSML(const Xe_WString& v) { m_strWSML = v; }
    LONG method_CallService(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CallServiceASync(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetLastErrorCode(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetLastErrorMsg(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CreateObj(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_CreateMethodObj(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_IsSoapFault(const Xe_VariantList* args, Xe_Variant& result);

private:
    LONG Report(LONG code, std::initializer_list<const WCHAR*> texts) const;
    // A name no table has, reported with the object's id.
    LONG NoMember(const Xe_WString& name) const;
    // Reads the call's arguments from a script list: the data object, the method
    // (a name or a method object) and the values from index first.
    LONG ReadCall(const Xe_VariantList* args, int first, const WCHAR* usage, const WCHAR* function,
                  Xe_DataObject*& data, Xe_WString& method, XE_METHODPARAMTYPE& kind,
                  Xe_WebSvcParamInfoList& params, Xe_WebSvcParamInfo& header);

    struct Options {
        int nUseDecodeValue = 1;
        int nUsePrefix = 0;
        Xe_WString strChangeLocation;
    };

    Xe_WebSvcClient m_client;
    Xe_Component m_component;
    LONG m_nTimeOut = -1;
    Xe_WString m_strAuthUser;
    Xe_WString m_strAuthPassword;
    Xe_NamedStrList m_eventFunctions;
    Xe_WString m_strObjectId;
    Xe_WString m_strWSDL;
    Xe_WString m_strWSML;
    int m_nSpare = 0;
    int m_nUseWaitCursor = 1;
    Options* m_pOptions;
    Xe_WebSvcObjectHandle m_alive;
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
    // By id without regard to case: in the locale's collation, or by code units
    // for a wide text.
    Xe_WebSvcObject* GetItem(const Xe_WString& id) const;
    Xe_WebSvcObject* GetItem(const WCHAR* id) const;
    // Deletes the first object of that id; 0x83b03006 when none.
    LONG Delete(const Xe_WString& id, int mode);
    LONG DeleteObject(const Xe_WString& id);
    // Appends another list's objects; the new count.
    int Append(const Xe_WebSvcObjectList& other);
    void Clear();
};

// The record of one asynchronous web-service call: filled on the user-interface
// thread, run on the call thread (which keeps the answer), completed back on the
// user-interface thread. It holds the objects through their liveness handles and
// its own copies of the client and the argument values.
struct XE_PLATFORM_API Xe_WebServiceParam {
    Xe_WebServiceParam();
    virtual ~Xe_WebServiceParam();
    Xe_WebServiceParam(const Xe_WebServiceParam&) = delete;
    Xe_WebServiceParam& operator=(const Xe_WebServiceParam&) = delete;

    Xe_WebSvcObjectHandle service;
    Xe_DataObjectHandle data;
    Xe_WString strCallback;
    Xe_WString strMethod;
    XE_METHODPARAMTYPE nKind = XE_METHODPARAM_WRAPPED;
    Xe_WebSvcParamInfo header;
    Xe_WebSvcParamInfoList args;
    LONG nResult = 0;
    Xe_WString strError;
    int nErrorCode = 0;

    Xe_WebSvcClient client;       // the call's own copy
    Xe_WebSvcCallOptions options; // as they were when the call started
    Xe_WebSvcAnswer answer;       // kept by the call thread
    HWND hWnd = nullptr;          // the hidden window that completes the call

    // The form whose wait cursor the call showed (null when it showed none), and its
    // serial: the cursor goes back once, on the form's thread, however the call ends.
    Xe_Container* pCursorForm = nullptr;
    ULONGLONG nCursorSerial = 0;
    // On the user-interface thread: gives the cursor back when the call showed one and
    // its form still lives; afterwards there is nothing to give back.
    void GiveBackWaitCursor();
};

// The window that takes asynchronous web-service results for a container (the
// default hidden window of its platform global); null when there is none. The
// platform global's window sets the finder.
typedef HWND (*Xe_WebSvcResultWindowFinder)(Xe_Container* container);
XE_PLATFORM_API void XeSetWebSvcResultWindowFinder(Xe_WebSvcResultWindowFinder finder);
XE_PLATFORM_API HWND XeFindWebSvcResultWindow(Xe_Container* container);
// The message that carries a finished asynchronous call to that window.
constexpr UINT XE_WM_WEBSVC_RESULT = 0x415;
// Posts a hand-over message to a hidden window: 1 when queued, 0 when the queue refused
// it (worth offering again), -1 when the window is gone or closing (it never will).
XE_PLATFORM_API int XePostHandOver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A web-service result a window turned down while it refuses hand-overs: kept for the
// window, which frees it on its own thread, its wait cursor given back, when it takes
// hand-overs again or ends. false when the window is gone (the caller frees it).
XE_PLATFORM_API bool XeHoldRefusedWebSvcResult(HWND hwnd, Xe_WebServiceParam* record);
