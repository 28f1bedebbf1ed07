// The protocol adapter contract as the platform holds it: Xe_ProtocolObject, the
// per-job request object an adapter makes; Xe_ProtocolAdpWrap, the holder of one
// adapter made by a plug-in module; Xe_ProtocolAdpWrapMng, the adapter manager of
// a platform global, which finds adapters by scheme.
#pragma once

#include <mutex>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DOMElemList;
struct XE_PROTOCOLPARAM;

class XE_PLATFORM_API Xe_ProtocolObject {
public:
    virtual ~Xe_ProtocolObject() {}
    // Runs on the job's user-interface thread; the result is ignored.
    virtual int CallBackFromMainWnd(void* data) = 0;
    virtual int GetDataset(XE_PROTOCOLPARAM* request) = 0;
    virtual int GetNextData(XE_PROTOCOLPARAM* request) = 0;
    virtual int GetScript(XE_PROTOCOLPARAM* request) = 0;
    // May be called from another thread while a request runs.
    virtual void Stop() = 0;
};

// What one request reads of its adapter's settings, copied under the adapter's
// settings lock so that setters on the user-interface thread never race a worker.
struct Xe_ProtocolAdpSettings {
    int timeOut = 30; // effective: the property, or the default time-out
    int retry = 2;    // effective likewise
    Xe_WString agent;
    Xe_WString scriptPath;
    UINT codePage = 0;
};

// The base of every protocol adapter component: a windowless component that is no
// component of a form (IsComponent 0), with the settings the platform reads by name.
// The operations that adapters answer alike have the delivered adapters' behaviour
// here; an adapter overrides only what it does otherwise.
class XE_PLATFORM_API Xe_ProtocolAdp : public Xe_Component {
public:
    Xe_ProtocolAdp();
    ~Xe_ProtocolAdp() override;

    // What every delivered adapter does as its component is made: no default
    // binding, no window, no cache for the adapter of "file"; then the component is
    // created without a parent window. Null: an adapter has no window.
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnDestroyComponent() override;
    // An adapter's attribute list stays as given: nothing is written back; 0.
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    int GetObjPropMapCount() override;
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override;
    LONG ReservedMethod(const Xe_WString& name, void* first, void* second) override;

    // A negative result rejects the adapter. Keeps the retry, time-out and agent as
    // the defaults of requests; 0.
    virtual int OnInitialize(int retry, int timeOut, const Xe_WString& agent);
    // The user-agent text of requests from now on.
    virtual void SetAgentName(const WCHAR* agent);
    virtual void SetContainer(Xe_Container* container);
    // No error is kept: 0 and no text.
    virtual void GetError(int& code, Xe_WString& message);
    virtual Xe_ProtocolObject* CreateAdaptorObject() = 0;
    // Deletes a request object made by CreateAdaptorObject.
    virtual void DestroyAdaptorObject(Xe_ProtocolObject* object);
    // The start document's element changes nothing: 0.
    virtual int SetElement(const Xe_DOMElement* element);
    virtual void OnFinalize() = 0;
    // The attributes as properties, then the element; CodePage from the platform
    // global (or the process locale) while still 0.
    virtual LONG SetAttribute(const Xe_NamedStrList* attributes, const Xe_DOMElement* element);

    // ---- properties; the adapters' own tables use these rows
    LONG get_Name(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Name(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_Version(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Version(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_CodePage(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_CodePage(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_UseCache(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_UseCache(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_Sync(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Sync(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_UseWaitCursor(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_UseWaitCursor(const Xe_VariantList* args, const Xe_Variant& value);
    // TimeOut and Retry (-1 until set: the defaults of OnInitialize hold) and
    // ScriptPath (resolved through the container's GetPropValue), under the settings
    // lock.
    LONG get_TimeOut(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_TimeOut(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_Retry(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_Retry(const Xe_VariantList* args, const Xe_Variant& value);
    LONG get_ScriptPath(const Xe_VariantList* args, Xe_Variant& result);
    LONG set_ScriptPath(const Xe_VariantList* args, const Xe_Variant& value);
    // By id: 99950 Name, 99951 Version; -2 for any other id.
    LONG GetProperty(Xe_Variant& value, int id);
    LONG SetProperty(const Xe_Variant& value, int id);
    using Xe_Component::GetProperty;
    using Xe_Component::SetProperty;

    // ---- services for adapters
    Xe_ProtocolObject* CreateProtocolObject(const Xe_WString& scheme);
    int DestroyProtocolObject(const Xe_WString& scheme, Xe_ProtocolObject* object);
    int GetSyncScript(const Xe_WString& url, Xe_Buffer& buffer, Xe_WString& version, DWORD& serial,
                      Xe_WString& date);
    int WriteCache(const Xe_WString& name, const Xe_Buffer& data, int level, int dataFlag,
                   int scriptFlag, const Xe_WString& version, DWORD serial, const Xe_WString& date,
                   int compress);
    // The settings a request reads, taken at once.
    Xe_ProtocolAdpSettings SharedSettings();
    Xe_Container* GetContainerPtr() const { return m_pContainer; }

    Xe_WString m_strName;
    Xe_WString m_strVersion;
    int m_bUseCache;
    int m_bSync;
    int m_bUseWaitCursor;
    UINT m_nCodePage;
    void* m_pAdpReserved; // the base library's allocator; freed by the destructor

protected:
    // The shared settings into out; the caller holds m_settingsLock.
    void CopySettings(Xe_ProtocolAdpSettings& out) const;
    // The container's value of a property text (the text itself without container).
    Xe_WString Resolve(const Xe_Variant& value) const;

    std::mutex m_settingsLock; // every setting a request reads
    int m_nDefaultTimeOut = 30;
    int m_nDefaultRetry = 2;
    int m_nTimeOut = -1;
    int m_nRetry = -1;
    Xe_WString m_strAgent;
    Xe_WString m_strScriptPath;
};

// A property row of an adapter's table, and the rows every delivered adapter's
// table holds: Name, Version ("1000"), CodePage, ScriptPath, TimeOut ("30"), Retry
// ("2"), answered by the base.
#define XE_ADP_GET(x) static_cast<Xe_Object::Xe_PropGetter>(&x)
#define XE_ADP_SET(x) static_cast<Xe_Object::Xe_PropSetter>(&x)
#define XE_ADP_ROW(name, get, set, kind, def, flags, display)                                      \
    { u"" name, get, set, -1, 0, 0, kind, u"", u"" def, 0, u"" display, flags }
#define XE_ADP_BASE_ROW(name, kind, def, flags, display)                                           \
    XE_ADP_ROW(#name, XE_ADP_GET(Xe_ProtocolAdp::get_##name),                                      \
               XE_ADP_SET(Xe_ProtocolAdp::set_##name), kind, def, flags, display)
#define XE_ADP_SHARED_ROWS                                                                         \
    XE_ADP_BASE_ROW(Name, 1, "", 5, "Name"), XE_ADP_BASE_ROW(Version, 1, "1000", 5, "Version"),    \
        XE_ADP_BASE_ROW(CodePage, 1, "", 1, "CodePage"),                                           \
        XE_ADP_BASE_ROW(ScriptPath, 8, "", 1, "ScriptPath"),                                       \
        XE_ADP_BASE_ROW(TimeOut, 1, "30", 1, "TimeOut"),                                           \
        XE_ADP_BASE_ROW(Retry, 0, "2", 1, "Retry")

class XE_PLATFORM_API Xe_ProtocolAdpWrap : public Xe_ComponentWrapper {
public:
    Xe_ProtocolAdpWrap() : m_pManager(nullptr) {}
    ~Xe_ProtocolAdpWrap() override {}

    // The module record at the index makes the adapter of the type: the adapter's
    // InitObject result, 0x83b01014 without the record, 0x83b03009 when no object.
    LONG CreateObject(Xe_Container* container, const Xe_WString& id, const Xe_WString& type,
                      const Xe_WString& module, int moduleIndex);
    Xe_ProtocolAdp* GetAdapter() const;
    // Forwarders; without an adapter -1, null or nothing.
    int OnInitialize(int retry, int timeOut, const Xe_WString& agent);
    int GetError(int& code, Xe_WString& message);
    Xe_ProtocolObject* CreateAdaptorObject();
    void DestroyAdaptorObject(Xe_ProtocolObject* object);
    LONG SetAttribute(const Xe_NamedStrList* attributes, const Xe_DOMElement* element);
    void SetAgentName(const Xe_WString& agent);
    void SetContainer(Xe_Container* container);
    void OnFinalize();

    Xe_WString m_strProtocolID;
    Xe_ProtocolAdpWrapMng* m_pManager; // the manager that owns the wrapper
};

class XE_PLATFORM_API Xe_ProtocolAdpWrapMng {
public:
    Xe_ProtocolAdpWrapMng() : m_pContainer(nullptr), m_nRetry(0), m_nTimeOut(0), m_nCreation(0) {}
    // Destroys every adapter.
    ~Xe_ProtocolAdpWrapMng();
    Xe_ProtocolAdpWrapMng(const Xe_ProtocolAdpWrapMng&) = delete;
    Xe_ProtocolAdpWrapMng& operator=(const Xe_ProtocolAdpWrapMng&) = delete;

    int Init(int retry, int timeOut, const Xe_WString& agent, const Xe_WString& path,
             const Xe_NamedStrList* environment, int creation);
    // The first entry of the name; entries are only ever appended.
    Xe_WString GetEnv(const Xe_WString& name) const;
    void AddEnv(const Xe_WString& name, const Xe_WString& value);
    void SetEnv(const Xe_WString& name, const Xe_WString& value);
    void LoadEnvs(const Xe_NamedStrList& list);
    // "http", "file" and "https" on the default module.
    LONG MakeDefaultAdaptor(Xe_Container* container);
    void SetContainer(Xe_Container* container);
    // The start document's Protocol elements, in order; the first failure ends them.
    LONG MakeAdapter(const Xe_DOMElemList* elements);
    LONG LoadProtocol(const Xe_WString& module, const Xe_NamedStrList* attributes);
    LONG CreateProtocol(const Xe_WString& id, const Xe_WString& type, const Xe_WString& module,
                        const Xe_NamedStrList* attributes, const Xe_DOMElement* element, int first,
                        int second);
    LONG SetAttribute(const Xe_WString& id, const Xe_WString& type,
                      const Xe_NamedStrList* attributes, const Xe_DOMElement* element);
    int FindComponent(const Xe_WString& protocolId) const;
    int FindProtocol(const Xe_Object* object) const;
    Xe_ProtocolAdpWrap* GetSafeItem(int index) const;
    // The wrapper, or a shared empty one for a bad index.
    Xe_ProtocolAdpWrap& operator[](int index) const;
    void SetAgentName(const Xe_WString& agent);
    Xe_ProtocolObject* CreateProtocolObject(const Xe_WString& scheme);
    // 1 when the scheme has an adapter, else 0.
    int DestroyProtocolObject(const Xe_WString& scheme, Xe_ProtocolObject* object);
    LONG DestroyComponent(const Xe_WString& id);
    LONG DestroyComponentAll();
    void Clear();
    LONG FreeObject();

    Xe_PtrList m_adapters;         // Xe_ProtocolAdpWrap*, owned; searched from the front
    Xe_Container* m_pContainer;    // the platform global
    Xe_NamedStrList m_environment; // "URL", "Version", "Path"
    int m_nRetry;
    int m_nTimeOut;
    Xe_WString m_strAgent;
    int m_nCreation; // handed to every adapter component at creation
};
